/*
 * Keeps a reference copy of the start-up text, one string literal per printed line, beside its
 * line and character counts as separate constants. Nothing here computes the counts from the text,
 * so an edit to the wording, a leading space or a newline needs both numbers adjusted by hand.
 */
#pragma once

#include <cstddef>
#include <string>

// The help text liftmap prints at start, written out independently of the program's copy.
inline const std::string expectedHelpText =
    "All input is handled through key/mouse presses:\n"
    " To provide input to a specific window, make sure it is selected before pressing a key\n"
    "\n"
    " INPUT WINDOW (left)\n"
    " left click.....add a new input point\n"
    " q.....quit the program\n"
    " R.....remove all points and start over\n"
    " r.....refresh the window\n"
    " d.....toggle drawing the delaunay triangulation\n"
    " c.....toggle drawing circumcircles around the delaunay triangles\n"
    " v.....toggle drawing the voronoi diagram\n"
    " g.....toggle drawing the grid\n"
    "\n"
    " OUTPUT WINDOW (right)\n"
    " left click + drag.....move viewpoint of camera\n"
    " left click + flick.....kick off a constant rotation of the scene\n"
    " right click + drag.....zoom in or out\n"
    " q.....quit this program\n"
    " R.....remove all points and start over\n"
    " r.....reset the paraboloid's parameters\n"
    " d.....toggle drawing the delaunay triangulation\n"
    " c.....toggle drawing circumcircles around the delaunay triangles\n"
    " v.....toggle drawing the voronoi diagram\n"
    " g.....toggle drawing the grid\n"
    " h.....toggle drawing the convex hull\n"
    " e.....toggle drawing the upper envelope\n"
    " p.....toggle drawing the paraboloid\n"
    " l.....toggle drawing the dashed projection lines\n"
    " +.....increase the slope of the paraboloid\n"
    " -.....decrease the slope of the paraboloid\n"
    " up arrow.....move the paraboloid along the +y-axis\n"
    " down arrow.....move the paraboloid along the -y-axis\n"
    " right arrow.....move the paraboloid along the +x-axis\n"
    " left arrow.....move the paraboloid along the -x-axis\n";
// Counts newlines: the two blank separator lines are included, and the newline that ends the last
// line starts no further one.
inline constexpr std::size_t helpTextLines = 34;
// Newlines and leading spaces count too: the first line gives 47 + 1 = 48, the second 86 + 1 = 87.
inline constexpr std::size_t helpTextCharacters = 1413;
