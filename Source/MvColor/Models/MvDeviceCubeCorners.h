#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"

class MvTrafo;

// Options of AddMissingCubeCorners.
constexpr int kCornersSkipFullBlack = 0x1;    // more than 3 channels: no corner with channel 3 full
constexpr int kCornersCorrectToData = 0x2;    // CIE targets: the prediction moved towards the data
constexpr int kCornersSkipOverFourFull = 0x4;  // more than 4 channels: no corner with more than 4 full

// Appends the corners of the device cube that the samples (one per column of source)
// lack, with their targets: the corners themselves between two device types, else the
// prediction of an ink model fitted to the data ('RGB ' through 'CMY ').
MV_EXPORT void CompleteDeviceCubeCorners(MvMatrix& source, MvMatrix& target);
// Appends every corner of source's device cube without a sample nearer than 0.1, with
// the model's prediction (null: the corner itself) converted to target's type.
MV_EXPORT void AddMissingCubeCorners(MvTrafo* model, MvMatrix& source, MvMatrix& target, int options);

// Whether output channel i of trafo depends on input channel i alone, within tolerance
// (negative: 0.001 of the channel scale of the destination type) on a grid of
// GetGridPointCount(channels, gridCode) points per input, or a lookup table's own grid.
// Null counts as per-channel; other source and destination types or dimensions do not.
MV_EXPORT bool IsPerChannelTrafo(MvTrafo* trafo, double tolerance, int gridCode);
// Option 1 of the transform when set, else IsPerChannelTrafo.
MV_EXPORT bool IsPerChannel(MvTrafo* trafo, double tolerance, int gridCode);
