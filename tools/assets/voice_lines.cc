/*
 * Builds the Russian text of spoken lines. Direction and distance lines are assembled from a
 * number in words and a noun in the matching plural form, while the stop, quest and screen lines
 * are fixed texts picked by index. Nothing here keeps state, so the same argument gives the same
 * text.
 */
#include "tools/assets/voice_lines.h"

namespace nevrin::data {
namespace {

// The index is the value, so the order matters. The masculine "один" and "два" suit "час" and
// "метр"; a feminine noun would need other forms.
const char* const kUnits[] = {"ноль",       "один",        "два",          "три",          "четыре",
                              "пять",       "шесть",       "семь",         "восемь",       "девять",
                              "десять",     "одиннадцать", "двенадцать",   "тринадцать",   "четырнадцать",
                              "пятнадцать", "шестнадцать", "семнадцать",   "восемнадцать", "девятнадцать"};

// Covers 0 to 39; `n` must not be negative, as it indexes the table directly. 21 gives "двадцать
// один", and 30 gives "тридцать" with no unit word.
std::string NumberWords(int n) {
  if (n < 20) return kUnits[n];
  const std::string tens = n < 30 ? "двадцать" : "тридцать";
  return n % 10 == 0 ? tens : tens + " " + kUnits[n % 10];
}

// Russian plural of a counted noun: 1, 21 -> first form; 2-4, 22-24 -> second; else third.
const char* Plural(int n, const char* one, const char* few, const char* many) {
  const int last_two = n % 100, last = n % 10;
  // Must come before the last-digit tests: 12 ends in 2 but takes the third form, "двенадцать
  // часов", while 22 takes the second.
  if (last_two >= 11 && last_two <= 14) return many;
  if (last == 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}

}  // namespace

std::string DirectionLine(int hour) {
  const int h = hour == 0 ? 12 : hour;
  // One o'clock is said without its number; 2 goes through the general path and gives "на два
  // часа".
  if (h == 1) return "на час";
  return "на " + NumberWords(h) + " " + Plural(h, "час", "часа", "часов");
}

std::string DistanceLine(int metres) {
  return NumberWords(metres) + " " + Plural(metres, "метр", "метра", "метров");
}

// An index other than 0 or 1 gets the third call.
std::string StopLine(int index) {
  switch (index) {
    case 0: return "Стоп!";
    case 1: return "Стой! Не туда.";
    default: return "Стоп, стоп!";
  }
}

std::string QuestLine(int state) {
  switch (state) {
    case 0:
      return "Связь есть. Проверка канала. Испытатель, как слышишь меня? Приём.";
    case 1:
      return "Испытатель, приём. Датчики показывают тварь совсем рядом с тобой. Она пока не двигается. "
             "Найди её на слух: повернись так, чтобы рычание было прямо перед тобой, и стреляй.";
    case 2:
      return "Попал! Тварь больше не шевелится. Подойди к телу вплотную, нам нужны показания датчиков. "
             "Иди туда, откуда слышал рычание.";
    case 3:
      return "Стой! Не двигайся. Это засада, их ещё двое, и они уже идут к тебе. "
             "Замри и слушай. Когда рычание будет прямо перед тобой, стреляй.";
    case 4:
      return "Чисто. Уходи оттуда, двигайся дальше.";
    // Explains to the player the clock directions and metres that DirectionLine and DistanceLine
    // speak, so a change of wording there has to be matched here.
    case 5:
      return "Внимание, вода поднимается, этаж затапливает. Дальше веду тебя по радио. "
             "Я называю направление по часам и расстояние в метрах. Двенадцать часов, это прямо по ходу. "
             "Услышишь «стоп», остановись и жди нового направления.";
    case 6:
      return "Первая точка пройдена. Вода прибывает, и твари идут на шум. "
             "Теперь к последней точке, к шлюзу эвакуации. Я веду, слушай радио.";
    // Serves state 7 and also any value without a case of its own.
    default:
      return "Ты на точке. Открываю шлюз. Подожди... Это не шлюз. Туман! Испытатель, это самосбор! "
             "Испытатель, ответь! Испытатель...";
  }
}

std::string ScreenLine(int index) {
  // Latin key names are written as spoken, so the Russian voice says them.
  switch (index) {
    case 0:
      return "Неврин три дэ. Лучше играть в наушниках. "
             "Управление: стрелки или клавиши вэ, а, эс, дэ, чтобы идти и поворачивать, пробел, чтобы стрелять. "
             "Эскейп, чтобы снять гермошлем. Нажмите любую клавишу.";
    case 1:
      return "Чтобы начать игру, нажмите Энтер.";
    case 2:
      return "Испытатель погиб. От испытателя и скафандра остались только следы. "
             "Чтобы вернуться в меню, нажмите Энтер.";
    default:
      return "Игра пройдена. После самосбора от испытателя и скафандра остались только следы. "
             "Чтобы вернуться в меню, нажмите Энтер.";
  }
}

}  // namespace nevrin::data
