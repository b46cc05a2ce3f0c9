#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/request.hpp"

namespace tuvo {

struct ProjectStruct {
    std::string Name;
    std::int64_t Created = 0;
};

using ProjectList = std::vector<ProjectStruct>;

// "/" + company + "/projects/" + project, each name encoded as one path segment.
std::string ProjectPath(const std::string& project);

// Hands every failure back in the result.
ApiResult Project_Create(const std::string& project);
// Each ends the process through ErrorDie when the call fails.
ProjectList Project_List();
void Project_Delete(const std::string& project);

}  // namespace tuvo
