// Every text NEVRIN 3D shows on screen, in one place: the game draws them and
// the data tools bake a glyph for each of their characters.
#pragma once

namespace nevrin {

inline constexpr const char* kLoadingText = "ЗАГРУЗКА...";
inline constexpr const char* kTitleText = "NEVRIN 3D";
inline constexpr const char* kTitleHintText = "ЛУЧШЕ ИГРАТЬ В НАУШНИКАХ\nУПРАВЛЕНИЕ: СТРЕЛКИ или WASD + ПРОБЕЛ\nESC - снять гермошлем";
inline constexpr const char* kSkipIntroText = "ПРОПУСТИТЬ КАТСЦЕНУ - ENTER";
inline constexpr const char* kStartGameText = "НАЧАТЬ ИГРУ - ENTER";
inline constexpr const char* kTracesText = "ПОСЛЕ САМОСБОРА ОТ ИСПЫТАТЕЛЯ И СКАФАНДРА ОСТАЛИСЬ ТОЛЬКО СЛЕДЫ";
inline constexpr const char* kTracesOnPlanText = "(ПОЛОЖЕНИЕ СЛЕДОВ ПОКАЗАНО НА ПЛАНЕ КРАСНЫМ)";
inline constexpr const char* kBackToMenuText = "ВЕРНУТЬСЯ В МЕНЮ - ENTER";
inline constexpr const char* kGameCompletedText = "ИГРА ПРОЙДЕНА";

// The intro screen's story: six lines, each ended by a line break.
inline constexpr const char* kStoryText =
    "САМОСБОР - смертельно опасное явление, которое без всякого предупреждения накрывает этажи гигаблока.\n"
    "Сначала гаснет свет и гудят трубы, потом по коридорам ползёт густой туман, и всё живое на этаже исчезает.\n"
    "После него остаются лужи слизи, выбитые двери и твари, которых раньше никто и никогда не видел.\n"
    "Убирать последствия посылают ликвидаторов в герметичных скафандрах, почти ослепших в полной темноте.\n"
    "Ты - испытатель нового скафандра. Вокруг кромешная тьма, и полагаться можно только на свой слух.\n"
    "Слушай шаги, воду и рычание тварей, держи связь по радио и дойди до точки эвакуации живым.\n";

// All of the above, for tools that need every character the screens use.
inline constexpr const char* kAllScreenTexts[] = {
    kLoadingText,
    kTitleText,
    kTitleHintText,
    kSkipIntroText,
    kStartGameText,
    kTracesText,
    kTracesOnPlanText,
    kBackToMenuText,
    kGameCompletedText,
    kStoryText,
};

}  // namespace nevrin
