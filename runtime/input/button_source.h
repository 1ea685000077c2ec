// Where the input device gets its button word from.
//
// The engine reads the GP2X buttons through the platform's GPIO device (gpio_button_source);
// another source can stand in for it, for instance one that plays back a recorded sequence
// of words. The device code does not know which one it reads.
#pragma once

#include <cstdint>

class ButtonSource {
 public:
  // Opens the button device read/write and non-blocking; a descriptor >= 0, or -1 on failure.
  virtual int32_t Open() = 0;
  // One 4-byte read of the button word into *word: the number of bytes read (4 when the whole
  // word arrived), or -1 for a failed read or a descriptor that is not open.
  virtual int32_t Read(int32_t descriptor, uint32_t* word) = 0;
  // Closes an open descriptor.
  virtual void Close(int32_t descriptor) = 0;

 protected:
  // Sources live as long as the process (the end handler may still close the device while
  // exit handlers run) and are never deleted through this interface.
  ~ButtonSource() = default;
};

// The button device of the platform ("/dev/GPIO" on the handheld).
ButtonSource& gpio_button_source();
