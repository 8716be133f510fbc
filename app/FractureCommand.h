#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace lh {

// longhaul-fracture MESH TEMPLATE [options]: cuts a mesh asset into convex pieces with the
// fracture tool and saves them as a template of loose pieces (meshes/TEMPLATE_<i>.mesh.json,
// templates/TEMPLATE.json), each with its convex hull worked out once. Returns the exit code:
// 0, or 2 with one line on `err` naming what is wrong.
int runFractureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

const char* fractureUsage();

} // namespace lh
