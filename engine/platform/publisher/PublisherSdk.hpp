#pragma once
// Stand-in for the publisher SDK: its one set-up call is recorded and logged.
namespace eng {

class PublisherSdk {
 public:
  static void Initialize();
  static int initializeCount();
  static void ResetForTests();
};

}  // namespace eng
