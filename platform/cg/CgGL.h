#pragma once
// The GL half of the shader compiler runtime: which profiles the current GL context can run.
#include "platform/cg/Cg.h"

// The two ARB profiles are supported when the current GL context offers the matching ARB program
// extension; the vendor profiles never are (their program text is not one this GL loads). A test
// may force the answer for any profile (cg::test::setProfileSupport). False without a current GL
// context.
bool cgGLIsProfileSupported(CGprofile profile);
