#pragma once
// The ten standard-library projects of the KerML and SysML 20250201 release,
// known without reading any file: library IRI -> in-memory projects.
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "radude/package_manager/model.hpp"

namespace pelmar_core::stdlib {

struct InMemoryProject {
    model::InterchangeProjectInfoRaw info;
    model::InterchangeProjectMetadataRaw meta;
    static InMemoryProject make(model::InterchangeProjectInfoRaw info, model::InterchangeProjectMetadataRaw meta) {
        return {std::move(info), std::move(meta)};
    }
};

using ProjectMap = std::unordered_map<std::string, std::vector<InMemoryProject>>;

ProjectMap collect_projects(const std::vector<std::tuple<std::string_view, std::string_view, std::string_view>>& triples);
// A new table on every call; nothing is cached.
ProjectMap std_projects();

}  // namespace pelmar_core::stdlib
