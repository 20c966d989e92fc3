#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvMath/MvEvaluate.h"
#include "MvMath/MvMatrix.h"

extern template class MvEvaluateBase<MvMatrix>;

// The formula language over matrices: a number is a 1x1 matrix, "[1 2; 3 4]" is a
// literal (elements separated by blanks, rows by ';' or line ends), and the operators
// and functions act on whole matrices. A scalar (1x1) is broadcast as the right operand
// of "+", "-" and "/" and as either operand of "*"; "/" solves in the least-squares sense
// through the pseudo-inverse of its right operand. A two-argument call of a variable's
// name, "M(row; col)", reads one element (indexes rounded, counted from 0). The scalar
// functions of the number evaluator take 1x1 matrices only. Matrices the evaluator makes
// have colour type 0.
class MV_EXPORT MvEvaluateMatrix : public MvEvaluateBase<MvMatrix> {
public:
    MvEvaluateMatrix();
    ~MvEvaluateMatrix() override;

    MvMatrix CallFunction(const MvString& name, const MvArray<MvMatrix>& args) override;
    MvMatrix ParseNumber() override;
    MvMatrix ParseMatrixLiteral() override;
    MvMatrix Zero() override;  // 0 x 0

    // "[", each element printed with format (" %g" when null; it carries its own
    // separator), ";" between rows, then " ]": "[ 1 2; 3 4 ]".
    virtual MvString ToText(const MvMatrix& value, const char* format = nullptr) const;
    virtual bool IsScalar(const MvMatrix& value) const;  // exactly 1 x 1
    virtual MvMatrix FromNumber(double x) const;
    // Reads the literal starting at the current "["; leaves the "]" current. The first
    // row fixes the column count, later rows must match it (else MvErr::FormatErr); an element
    // that is not 1x1 is MvErr::WrongDataType.
    virtual MvMatrix ReadMatrixLiteral();
};
