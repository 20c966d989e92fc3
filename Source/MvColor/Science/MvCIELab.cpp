#include "MvColor/Science/MvCIELab.h"

#include "MvColor/Science/MvColors.h"

void XYZToLabValues(double x, double y, double z, const double* white, double* lab)
{
    const double fx = LabF(x / white[0]);
    const double fy = LabF(y / white[1]);
    const double fz = LabF(z / white[2]);
    lab[0] = 116.0 * fy - 16.0;
    lab[1] = 500.0 * (fx - fy);
    lab[2] = 200.0 * (fy - fz);
}

MvVector XYZToLab(const MvVector& xyz, const MvVector& white)
{
    const double w[3] = {white[0], white[1], white[2]};
    MvVector lab(3, MvColorType::Lab);
    XYZToLabValues(xyz[0], xyz[1], xyz[2], w, lab.GetBuffer());
    return lab;
}

MvVector LabToXYZ(const MvVector& lab, const MvVector& white)
{
    const double fy = (lab[0] + 16.0) / 116.0;
    return MvVector(3, MvColorType::XYZ, white[0] * LabFInverse(fy + 0.002 * lab[1]),
        white[1] * LabFInverse(fy), white[2] * LabFInverse(fy - 0.005 * lab[2]));
}
