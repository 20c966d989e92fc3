#pragma once

#include "MvCore/MvDefs.h"

// Virtual-trackball arithmetic of the 3D view's camera. Quaternions are four floats
// x, y, z, w (vector part, then scalar part); the identity is (0, 0, 0, 1). Single
// precision throughout; square roots, sines, cosines and the arcsine are taken in double
// precision and rounded back.

// Height of (x, y) on a sphere of radius r blended into the sheet z * d = r² / 2.
MV_EXPORT float ProjectToTrackball(float r, float x, float y);

// The rotation of a drag from (x1, y1) to (x2, y2), window coordinates in [-1, 1] with y
// up. Equal points, and points with no rotation axis between them, give the identity.
MV_EXPORT void TrackballRotation(float q[4], float x1, float y1, float x2, float y2);

// dest = q1 followed by q2 (the Hamilton product q2 * q1); dest may alias q1 or q2. Every
// 98th call of the process rescales dest by its squared length, which keeps a long chain
// of drags from drifting off unit length.
MV_EXPORT void AddQuaternions(const float q1[4], const float q2[4], float dest[4]);

// The process-wide product counter (0 to 97), for tests that restore it.
MV_EXPORT int GetQuaternionProductCount();
MV_EXPORT void SetQuaternionProductCount(int count);
