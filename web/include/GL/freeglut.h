// freeglut's header name for the same subset (web/include/GL/glut.h).
#pragma once

#include <GL/glut.h>
