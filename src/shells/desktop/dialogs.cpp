/*
 * Shows a native file chooser for backup files and reports the user's choice through a callback.
 * show_file_dialog configures the chooser, hands a heap OpenDialog to the response handler, and
 * returns at once. on_response reads the path, calls done, and schedules deletion of the
 * OpenDialog on an idle callback, which also drops the chooser's reference.
 */
#include "shells/desktop/dialogs.hpp"

#include <memory>
#include <utility>

#include "shells/desktop/gobject_ptr.hpp"

namespace brivel::desktop {
namespace {

// Lives from show to response; owns the dialog's only reference.
struct OpenDialog {
  GObjectPtr<GtkFileChooserNative> dialog;
  FileDialogDone done;
};

gboolean release(gpointer data) {
  delete static_cast<OpenDialog*>(data);
  return G_SOURCE_REMOVE;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* open = static_cast<OpenDialog*>(data);
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    GCharPtr file(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    // An accepted dialog that yields no filename is reported like a cancel, with no path.
    if (file) path = file.get();
  }
  // Disconnecting first keeps a later response from reaching the data that release will free.
  g_signal_handlers_disconnect_by_data(dialog, data);
  open->done(std::move(path));
  // Dropping the last reference inside the dialog's own signal would finalize it mid-emission.
  g_idle_add(release, open);
}

}  // namespace

void show_file_dialog(GtkWindow* parent, FileDialog kind, std::string_view default_name,
                      FileDialogDone done) {
  const bool save = kind == FileDialog::Save;
  auto* chooser = gtk_file_chooser_native_new(
      save ? "Guardar copia de Brivel" : "Abrir copia de Brivel", parent,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      save ? "_Guardar" : "_Abrir", "_Cancelar");
  // Until the release below, the unique_ptr frees the dialog state if a later step throws.
  auto open = std::make_unique<OpenDialog>(OpenDialog{adopt(chooser), std::move(done)});
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);

  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "Copia de Brivel");
  gtk_file_filter_add_pattern(filter, "*.json");
  gtk_file_chooser_add_filter(files, filter);  // takes the floating reference
  gtk_file_chooser_set_select_multiple(files, FALSE);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    if (!default_name.empty()) {
      gtk_file_chooser_set_current_name(files, std::string(default_name).c_str());
    }
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), open.get());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  open.release();  // owned by the response handler from here
}

}  // namespace brivel::desktop
