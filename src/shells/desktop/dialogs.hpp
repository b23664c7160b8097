// The native file pickers the settings view uses for backup files.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brivel::desktop {

enum class FileDialog { Save, Open };

// Called with the chosen path, or none when the user cancelled.
using FileDialogDone = std::function<void(std::optional<std::string>)>;

// Shows a native picker (the desktop portal's when there is one) modal to `parent`, with one
// filter "Copia de Brivel" for *.json. Save proposes `default_name` and asks before replacing a
// file; Open takes one existing file. Returns at once; `done` runs later on the main thread,
// exactly once. Main thread.
void show_file_dialog(GtkWindow* parent, FileDialog kind, std::string_view default_name,
                      FileDialogDone done);

}  // namespace brivel::desktop
