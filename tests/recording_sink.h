// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "generation/toolpath_generator.h"

namespace korvane::testing {

// Records every event; a shared log shows the order across several sinks.
class RecordingSink : public PathSink {
public:
  explicit RecordingSink(std::string name = "", std::vector<std::string> *log = nullptr)
      : Name(std::move(name)), Log(log) {}

  void BeginPass(Plane plane, bool enabled) override {
    Note(std::string("begin ") + PlaneLabel(plane) + (enabled ? " on" : " off"));
  }
  void AddPoint(const PathPoint &point) override {
    Points.push_back(point);
    Note(std::string("point ") + PlaneLabel(point.Plane));
  }
  void EndPass(Plane plane, bool enabled) override {
    Note(std::string("end ") + PlaneLabel(plane) + (enabled ? " on" : " off"));
  }

  std::vector<std::string> Events;
  std::vector<PathPoint> Points;

private:
  void Note(const std::string &event) {
    Events.push_back(event);
    if (Log != nullptr)
      Log->push_back(Name + " " + event);
  }

  std::string Name;
  std::vector<std::string> *Log;
};

} // namespace korvane::testing
