#pragma once
// One run of the game: the save, the log, the scene and its world, built from the options.
// The headless runner and the window both drive a Session.

#include <memory>
#include <string>

#include "app/options.h"
#include "engine/core/world.h"
#include "engine/log.h"
#include "engine/store.h"

namespace app {

class Session {
 public:
  /// Opens the save and the log and loads the scene. Throws SceneLoadError on a bad scene and
  /// std::runtime_error on other faults that stop the program.
  explicit Session(const Options& options);
  ~Session();

  engine::World& world() { return *world_; }
  engine::Log& log() { return log_; }
  engine::Store& store() { return *store_; }
  const std::string& scenePath() const { return scenePath_; }

 private:
  engine::Log log_;
  std::unique_ptr<engine::Store> store_;
  std::unique_ptr<engine::World> world_;
  std::string scenePath_;
};

/// A scene file that failed to load; what() is the loader's one line.
struct SceneLoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The default save: $XDG_DATA_HOME/shoefactory/save.db, or ~/.local/share/shoefactory/save.db.
std::string defaultSavePath();

}  // namespace app
