// What the radio and the story voices say (Russian).
#pragma once

#include <string>

namespace nevrin::data {

// Clock direction `hour` (0 = twelve o'clock): "на двенадцать часов", "на час"...
std::string DirectionLine(int hour);
// `metres` with the right plural: "один метр", "два метра", "пять метров".
std::string DistanceLine(int metres);
std::string StopLine(int index);    // 3 stop calls
std::string QuestLine(int state);   // story voices 0 to 7
// What the screens outside play say, in the order of kScreenLineNames:
// title, intro start prompt, death, win.
std::string ScreenLine(int index);

}  // namespace nevrin::data
