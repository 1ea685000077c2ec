// A button source for tests: plays back a script of button words, one step per read, and
// records what the input device asked of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/input/button_source.h"

class ScriptedButtons final : public ButtonSource {
 public:
  // One step of the script: `word` for the next `reads` reads (0: for good), each read
  // answering `bytes` bytes.
  struct Step {
    uint32_t word;
    int reads;
    int32_t bytes;
  };

  // The descriptor Open answers; negative makes the open fail.
  int32_t open_result = 7;
  // Reads made so far (also those on a closed descriptor).
  int reads = 0;
  // Descriptors given to Close, in order.
  std::vector<int32_t> closed;

  // Replaces the script; the last word stays once the script has run out.
  void Play(std::vector<Step> steps) {
    steps_ = std::move(steps);
    position_ = 0;
    used_ = 0;
  }
  // Holds one word for good.
  void Hold(uint32_t word) { Play({{word, 0, 4}}); }

  int32_t Open() override { return open_result; }

  int32_t Read(int32_t descriptor, uint32_t* word) override {
    ++reads;
    if (descriptor < 0 || descriptor != open_result) return -1;
    if (steps_.empty()) {
      *word = 0;
      return 4;
    }
    const Step& step = steps_[position_];
    *word = step.word;
    const int32_t bytes = step.bytes;
    if (step.reads > 0 && ++used_ >= step.reads && position_ + 1 < steps_.size()) {
      ++position_;
      used_ = 0;
    }
    return bytes;
  }

  void Close(int32_t descriptor) override { closed.push_back(descriptor); }

 private:
  std::vector<Step> steps_;
  size_t position_ = 0;
  int used_ = 0;
};

// GP2X button bits as words, for writing scripts.
constexpr uint32_t button(uint32_t bit) { return 1u << bit; }
