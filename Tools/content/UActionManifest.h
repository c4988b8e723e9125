// Our UAction manifest: a row "UACTION NAME CAT DOG" (UAction 0 to 619, -1 where the species has no such action); a
// row "cat NAME N" or "dog NAME N" names a species action that behaviour code pushes by number. "#" starts a comment.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace uactionmanifest {

constexpr int kMappedUActions = 620;
constexpr int kUActionCount = 728;

struct Row {
    int cat = -1;
    int dog = -1;
    std::string name;
};

struct Constant {
    std::string species;
    std::string name;
    int action;
};

// The rows by UAction and the named species actions; false with a message naming the line of a bad row.
bool ReadManifest(const std::string& path, std::map<int, Row>& rows, std::vector<Constant>& constants,
                  std::string& error);

} // namespace uactionmanifest
