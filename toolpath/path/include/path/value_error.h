// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include "path/parameters.h"
#include "runtime/user_error.h"

namespace korvane {

// A failure that one field's value caused: a text that is no number, or a
// step bound out of its range. Its text and kind are the failure's own; it
// also knows the field, so that a shell can say where (the option, the edit
// box).
class ValueError : public UserError {
public:
  ValueError(const ParameterField &field, const UserError &failure)
      : UserError(failure.Kind(), failure.what()), Field(&field) {}

  // The field's place in ParameterFields.
  std::size_t FieldIndex() const { return static_cast<std::size_t>(Field - ParameterFields); }

private:
  const ParameterField *Field;
};

} // namespace korvane
