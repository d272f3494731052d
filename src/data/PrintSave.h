#pragma once
// `fossil-puzzle --print-save PATH`: shows what a save file holds.
#include <ostream>
#include <string>

#include "data/GameData.h"

namespace fp {

// {"isPlayable":[...],"Completed":[...],"isDinosaur":[...]} on one line, no newline.
std::string gameDataJson(const GameData& data);

// Prints the record in the file as one line of JSON and returns 0; for a file that cannot be
// read or does not decode, prints why to `err` and returns 2.
int printSave(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace fp
