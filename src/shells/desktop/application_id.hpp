// The name the window registers on the session bus to be the one instance: a second start with
// the same name hands over to the first (its window comes to the front) and ends. No GTK.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brivel::desktop {

// "com.dalvo.brivel" for the default data directory; for any other one (--data-dir), that name
// followed by an element made of a hash of the directory ("com.dalvo.brivel.d0123456789abcdef"),
// so that a start on the same directory finds the window that shows it, and a start on another
// directory opens its own window instead of handing over to one showing other data. Both paths
// are canonical; `default_dir` is nothing when the default cannot be resolved.
std::string application_id(std::string_view data_dir, std::optional<std::string_view> default_dir);

}  // namespace brivel::desktop
