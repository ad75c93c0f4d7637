/*
 * Times setting, committing and reading integers in engine::Store. The commit benchmarks seed a
 * save in a temporary folder and commit it untimed, then set and commit on each iteration, with
 * values that either change every time or stay the same. The read benchmark uses a
 * default-constructed store and no folder.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store.h"

namespace {

namespace fs = std::filesystem;

// A fresh save in /tmp for one benchmark run, removed afterwards.
class TempSave {
 public:
  // The process id keeps runs at the same time out of each other's folder; a leftover folder of
  // that name is cleared first.
  explicit TempSave(const char* name)
      : dir_(fs::path("/tmp") /
             ("sf-bench-store-" + std::string(name) + "-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
  }
  ~TempSave() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path() const { return (dir_ / "save.db").string(); }

 private:
  fs::path dir_;
};

std::vector<std::string> keys(int count) {
  std::vector<std::string> result;
  for (int i = 0; i < count; ++i) result.push_back("MakineGirisStackAlani" + std::to_string(i));
  return result;
}

void commitChangedKeys(benchmark::State& state, const char* name) {
  // Declared before the store, so it is destroyed after it and the folder is removed last.
  const TempSave save(name);
  engine::Store store(save.path());
  const std::vector<std::string> changed = keys(static_cast<int>(state.range(0)));
  // The changed keys are the first of these 200, so timed sets overwrite entries; value counts 1,
  // 2, 3 from a stored -1, so each set is a real change.
  for (const std::string& key : keys(200)) store.setInt(key, -1);
  store.commit();
  int value = 0;
  for (auto _ : state) {
    ++value;
    for (const std::string& key : changed) store.setInt(key, value);
    store.commit();
  }
  state.counters["commits"] = static_cast<double>(store.commits());
}

void BM_StoreCommitOneChangedKey(benchmark::State& state) { commitChangedKeys(state, "one"); }
BENCHMARK(BM_StoreCommitOneChangedKey)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StoreCommitFiftyChangedKeys(benchmark::State& state) { commitChangedKeys(state, "fifty"); }
BENCHMARK(BM_StoreCommitFiftyChangedKeys)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_StoreSetUnchangedValue(benchmark::State& state) {
  const TempSave save("unchanged");
  engine::Store store(save.path());
  const std::string key = "KamyonKareAlanTextDegeri3ilkSefer";
  store.setInt(key, 1);
  store.commit();
  for (auto _ : state) {
    store.setInt(key, 1);
    store.commit();
  }
  state.counters["commits"] = static_cast<double>(store.commits());
}
BENCHMARK(BM_StoreSetUnchangedValue);

void BM_StoreGetInt(benchmark::State& state) {
  engine::Store store;
  const std::string key = "KamyonKareAlanTextDegeri3ilkSefer";
  store.setInt(key, 1);
  for (auto _ : state) benchmark::DoNotOptimize(store.getInt(key));
}
BENCHMARK(BM_StoreGetInt);

}  // namespace

BENCHMARK_MAIN();
