#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "base/app_error.hpp"

namespace brivel {

// Objects the front end holds by integer id (for example a found update). Thread-safe.
class ResourceTable {
 public:
  template <class T>
  std::uint32_t add(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    std::uint32_t id = next_id_++;
    entries_.emplace(id, Entry{std::type_index(typeid(T)), std::move(object)});
    return id;
  }

  // None when the id is unknown or holds another type.
  template <class T>
  std::shared_ptr<T> get(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.type != std::type_index(typeid(T))) return nullptr;
    return std::static_pointer_cast<T>(it->second.object);
  }

  // False when the id was not in the table.
  bool close(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    return entries_.erase(id) > 0;
  }

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> object;
  };
  mutable std::mutex mutex_;
  std::uint32_t next_id_ = 1;               // guarded by mutex_
  std::map<std::uint32_t, Entry> entries_;  // guarded by mutex_
};

// What the backend needs of the shell it runs in: events, the typed state registry, the resource
// table and whether a window exists. Each shell (window, command line, headless) and the tests
// provide one. All members are callable from any thread.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Broadcasts an event to every listener. Throws std::exception when the shell refuses it.
  virtual void emit(std::string_view event, const Json& payload) = 0;

  // Whether a window with this label exists.
  virtual bool has_window(std::string_view label) const = 0;

  // Registers a state object of type T. Returns false and keeps the first one when a T is
  // already registered.
  template <class T>
  bool manage(std::shared_ptr<T> state) {
    std::lock_guard lock(states_mutex_);
    return states_.try_emplace(std::type_index(typeid(T)), std::move(state)).second;
  }

  // The registered T, or null.
  template <class T>
  std::shared_ptr<T> try_state() const {
    std::lock_guard lock(states_mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  // Forgets the registered T. The program never does this for AppState (its threads run until the
  // process ends); tests do, to end a background loop.
  template <class T>
  void unmanage() {
    std::lock_guard lock(states_mutex_);
    states_.erase(std::type_index(typeid(T)));
  }

  ResourceTable& resources() { return resources_; }

 private:
  mutable std::mutex states_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;  // guarded
  ResourceTable resources_;
};

}  // namespace brivel
