#pragma once

// Public CIE tables that the spectral code embeds (MvSpectraTables.cpp). Internal to the
// colour library.
namespace MvSpectraTables {

constexpr int kSampleCount = 36;       // 380 to 730 nm in 10 nm steps
constexpr int kFluorescentRows = 81;   // 380 to 780 nm in 5 nm steps
constexpr int kFluorescentLamps = 12;  // F1 to F12
constexpr int kRobertsonLineCount = 31;

extern const double kDaylightS0[kSampleCount];
extern const double kDaylightS1[kSampleCount];
extern const double kDaylightS2[kSampleCount];
extern const double kFluorescent5nm[kFluorescentRows][kFluorescentLamps];

struct MvRobertsonLine {
    double reciprocalMegakelvin;
    double u;
    double v;
    double slope;
};
extern const MvRobertsonLine kRobertsonLines[kRobertsonLineCount];

}  // namespace MvSpectraTables
