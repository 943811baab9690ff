#pragma once
// A placeholder for dictionary utilities; it has no operations yet.
namespace SorvelLibrary::Helpers {

class DictionaryHelper {
 public:
  DictionaryHelper() = default;
};

}  // namespace SorvelLibrary::Helpers
