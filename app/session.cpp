/*
 * Builds one run from the options and takes it down again. The scene is parsed first, then the log
 * is opened, then the store, and last the world, which is handed pointers to the store and the
 * log. Teardown goes the other way, so the world is gone before the final commit and the log's
 * flush.
 */
#include "app/session.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/commit_journal.h"
#include "engine/scenefile/load_world.h"
#include "engine/scenefile/scene_file.h"
#include "game/game_components.h"

namespace app {

std::string defaultSavePath() {
  namespace fs = std::filesystem;
  // A variable that is set but empty counts as unset. With XDG_DATA_HOME=/data the save is
  // /data/shoefactory/save.db; with neither variable it lands in the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    return (fs::path(xdg) / "shoefactory" / "save.db").string();
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return (fs::path(home) / ".local" / "share" / "shoefactory" / "save.db").string();
  }
  return "shoefactory-save.db";
}

Session::Session(const Options& options) {
  namespace fs = std::filesystem;
  scenePath_ = options.scene.empty() ? std::string(SF_DEFAULT_SCENE) : options.scene;

  // Read the scene first: a file that does not parse stops the run before any save is
  // touched (faults found while building come later, and leave an existing save as it was).
  const engine::scenefile::SceneFile scene = [&] {
    try {
      return engine::scenefile::SceneFile::read(scenePath_);
    } catch (const engine::scenefile::SceneError& e) {
      throw SceneLoadError(e.what());
    }
  }();

  // A fresh run without a named save leaves the default save alone, and by default writes no log
  // file either.
  const bool inMemory = options.fresh && options.save.empty();
  const std::string savePath = options.save.empty() ? defaultSavePath() : options.save;

  if (options.log == "-") {
    log_.toStderr(true);
  } else if (!inMemory || !options.log.empty()) {
    const std::string logPath = options.log.empty() ? savePath + ".log" : options.log;
    // The error code is not read: a folder that could not be made shows up when the log file fails
    // to open, which costs only a message.
    std::error_code ec;
    fs::create_directories(fs::path(logPath).parent_path(), ec);
    if (!log_.toFile(logPath))
      std::cerr << "shoefactory: cannot write the log at " << logPath << "\n";
  }
  auto report = [this](const std::string& line) {
    std::cerr << "shoefactory: " << line << "\n";
    log_.line(line);
  };

  if (inMemory) {
    store_ = std::make_unique<engine::Store>();
  } else {
    if (options.fresh && fs::exists(savePath)) {
      // A fresh start keeps the old progress aside; it is never deleted.
      std::string aside;
      // Takes the first free number, so earlier copies are not overwritten: with .old-1 and .old-2
      // present, the save becomes .old-3.
      for (int n = 1;; ++n) {
        aside = savePath + ".old-" + std::to_string(n);
        if (!fs::exists(aside)) break;
      }
      std::error_code ec;
      fs::rename(savePath, aside, ec);
      // SQLite's side files must move with their database, as the -wal file can hold commits not
      // yet in the main file.
      for (const char* suffix : {"-wal", "-shm"}) {
        if (fs::exists(savePath + suffix)) fs::rename(savePath + suffix, aside + suffix, ec);
      }
      report("fresh start: the previous save was kept as " + aside);
    }
    store_ = std::make_unique<engine::Store>(savePath, report);
  }
  if (const char* journalPath = std::getenv("SF_COMMIT_JOURNAL");
      journalPath != nullptr && *journalPath != '\0') {
    auto journal = std::make_shared<CommitJournal>(journalPath);
    if (!journal->ok())
      throw std::runtime_error(std::string("cannot write the commit journal at ") + journalPath);
    store_->setCommitObserver(
        [this, journal](engine::Store::CommitStage stage, const auto& changes) {
          // The store can commit while there is no world yet, or none any more; such commits are
          // recorded as frame 0.
          journal->record(world_ ? world_->frameCount() : 0, stage, changes);
        });
  }

  try {
    world_ = engine::scenefile::buildWorld(scene, game::gameRegistry(),
                                           {store_.get(), &log_, nullptr, options.seed});
  } catch (const engine::scenefile::SceneError& e) {
    throw SceneLoadError(e.what());
  }
}

Session::~Session() {
  if (world_) world_->quit();
  world_.reset();
  // The journal's observer reads world_: it must not outlive it.
  store_->commit();
  store_->setCommitObserver({});
  log_.flush();
}

}  // namespace app
