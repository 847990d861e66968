// The save file flags of laptown and laptown-headless: --export-save FILE writes the progress of the
// store given by --store to a save file (engine/store/save_file.h), --import-save FILE replaces it
// with one. Each runs instead of the game and ends the program.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace lt {

// What a command line asked for; each flag is parsed by its own function, which a flag parser calls
// when it meets the flag. Both flags in one command line is a mistake (see check()).
struct SaveTransferRequest {
    enum class Kind { export_save, import_save };
    Kind kind = Kind::export_save;
    std::string file;
};

// Exit statuses: 0 done; 2 a bad argument (the file cannot be read or written, is not a save, or
// the store is :memory:); 4 the store cannot be used (in use by another copy of the game, cannot be
// opened, or the imported progress could not be written).
inline constexpr int kTransferOk = 0, kTransferBadArgument = 2, kTransferStore = 4;

// For "--export-save VALUE" and "--import-save VALUE": the request, or nullopt and *error.
std::optional<SaveTransferRequest> parse_export_save_flag(const std::string& value, std::string* error);
std::optional<SaveTransferRequest> parse_import_save_flag(const std::string& value, std::string* error);
// For a second one of them on the same command line: the message, always.
std::string second_transfer_flag_error();

// Runs the request against the store at store_path (empty: the user's data folder). Messages go to
// err, each starting with "<program>: ".
int run_save_transfer(const SaveTransferRequest& request, const std::string& store_path, const char* program,
                      std::ostream& err);

}  // namespace lt
