#pragma once

// Small PDF files written in memory for the tests and benchmarks; no test framework needed.

#include <cstdio>
#include <string>
#include <vector>

// A complete PDF of the objects (object i + 1 is objects[i], the catalog is object 1)
// with its cross-reference table.
inline std::string MakePDF(const std::vector<std::string>& objects)
{
    std::string out = "%PDF-1.6\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t o : offsets) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + std::to_string(xref) + "\n%%EOF\n";
    return out;
}
