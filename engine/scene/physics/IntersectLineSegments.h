#pragma once

// Nearest points of two 3D segments (or lines), robust in the degenerate and parallel cases.
// IntersectLineSegments does the whole job; the others are its steps, offered alone. The
// variants ending in _SV always take finite segments, use fixed thresholds and give only the
// two nearest points.
//
// Points and vectors travel as three floats (x, y, z); outputs as three float references.
// Segment A runs from A1 to A2 with La = A2 - A1, segment B from B1 to B2 with Lb = B2 - B1.
// e is the caller's threshold, compared with squared lengths and the determinant; a threshold
// of 0 still treats a zero length or a zero determinant as degenerate, so no result is NaN.
// infinite_line leaves parameters free (lines) instead of limiting them to [0, 1].

// The point N of A + L*s nearest to B. s is not written when L is degenerate (N = A then).
void FindNearestPointOnLineSegment(float A_x, float A_y, float A_z, float L_x, float L_y, float L_z,
                                   float B_x, float B_y, float B_z, bool infinite_line,
                                   float epsilon, float& N_x, float& N_y, float& N_z, float& s);

void FindNearestPointOnLineSegment_SV(float A_x, float A_y, float A_z, float L_x, float L_y,
                                      float L_z, float B_x, float B_y, float B_z, float& N_x,
                                      float& N_y, float& N_z);

// For segments known to be parallel: the middle of their overlap along the common direction,
// or the facing end points when they do not overlap.
void FindNearestPointOfParallelLineSegments(float A1_x, float A1_y, float A1_z, float A2_x,
                                            float A2_y, float A2_z, float La_x, float La_y,
                                            float La_z, float B1_x, float B1_y, float B1_z,
                                            float B2_x, float B2_y, float B2_z, float Lb_x,
                                            float Lb_y, float Lb_z, bool infinite_line,
                                            float epsilon, float& PA_x, float& PA_y, float& PA_z,
                                            float& PB_x, float& PB_y, float& PB_z);

void FindNearestPointOfParallelLineSegments_SV(float A1_x, float A1_y, float A1_z, float A2_x,
                                               float A2_y, float A2_z, float La_x, float La_y,
                                               float La_z, float B1_x, float B1_y, float B1_z,
                                               float B2_x, float B2_y, float B2_z, float Lb_x,
                                               float Lb_y, float Lb_z, float& PA_x, float& PA_y,
                                               float& PA_z, float& PB_x, float& PB_y, float& PB_z);

// Moves the nearest points PA, PB of the two lines (parameters s on A, t on B), given in PA and
// PB, onto the segments.
void AdjustNearestPoints(float A1_x, float A1_y, float A1_z, float La_x, float La_y, float La_z,
                         float B1_x, float B1_y, float B1_z, float Lb_x, float Lb_y, float Lb_z,
                         float epsilon, float s, float t, float& PA_x, float& PA_y, float& PA_z,
                         float& PB_x, float& PB_y, float& PB_z);

// PA on A, PB on B, their midpoint M and V = PB - PA; true when |V.x| + |V.y| + |V.z| < e.
bool IntersectLineSegments(float A1_x, float A1_y, float A1_z, float A2_x, float A2_y, float A2_z,
                           float B1_x, float B1_y, float B1_z, float B2_x, float B2_y, float B2_z,
                           bool infinite_lines, float epsilon, float& PA_x, float& PA_y,
                           float& PA_z, float& PB_x, float& PB_y, float& PB_z, float& M_x,
                           float& M_y, float& M_z, float& V_x, float& V_y, float& V_z);

void IntersectLineSegments_SV(float A1_x, float A1_y, float A1_z, float A2_x, float A2_y,
                              float A2_z, float B1_x, float B1_y, float B1_z, float B2_x,
                              float B2_y, float B2_z, float& PA_x, float& PA_y, float& PA_z,
                              float& PB_x, float& PB_y, float& PB_z);
