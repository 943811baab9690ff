#pragma once
// Every registered component type with its stored fields (type, default,
// enumeration names): the reference behind docs/COMPONENTS.md, for people
// (Markdown) and for tools (JSON). `colorgame --list-components [--json]`.
#include <string>

namespace colorgame {

std::string ComponentListMarkdown();
std::string ComponentListJson();

}  // namespace colorgame
