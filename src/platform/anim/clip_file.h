// Clip sets: the clips of one data file, assets/anims/NAME.json. The file is
// checked as it is read; a broken one gives one message naming the file, the
// clip, the part and the field. The format is in docs/animation.md:
//
//   {"clips": {"WALKING": {"length": 1.2, "wrap": "loop",
//                         "parts": {"Body/Hips": {"position": [[0, 0, 0.62, 0], [0.6, 0, 0.6, 0]]}}}}}
//
// Loaded sets are shared while anything uses them, so five characters
// playing the same clips read the file once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/anim_clip.h"

namespace kv {

struct AnimClipSet {
  std::string name;                                    // the set's name ("walker")
  std::string file;                                    // the file it was read from, for messages
  std::vector<std::shared_ptr<const AnimClip>> clips;  // in file order

  std::shared_ptr<const AnimClip> Find(std::string_view clipName) const;
};

// Reads a set from JSON text; null with `error` set when it is broken.
// `file` is only used in messages.
std::shared_ptr<const AnimClipSet> ParseClipSet(std::string_view text, const std::string& file,
                                                const std::string& setName, std::string* error);

// Reads CONTENTROOT/anims/NAME.json, or returns the copy already in use.
std::shared_ptr<const AnimClipSet> LoadClipSet(const std::string& contentRoot, std::string_view name,
                                               std::string* error);

}  // namespace kv
