#pragma once
// One running scene: its objects, the loop, time, random numbers and the services.
//
// One frame (frame(dt)):
//   1. the platform has filled input();
//   2. fixed steps, as many as the accumulated time holds (at most maxFixedSteps): pending
//      starts; every physics tick; the services' fixed step (physics: kinematic volumes
//      follow, bodies integrate, trigger reports go out);
//   3. pending starts; every frame tick;
//   4. the services' frame step, in their order: sequences resume, tweens advance and fire
//      their completions, navigation agents move;
//   5. destroyed objects go; the store commits what changed in one transaction.
// Inside a physics tick or a trigger report deltaTime() is the physics step; elsewhere it is
// the frame's time.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_view.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/haptics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/store.h"

namespace engine {

class Tweens;
class Sequences;
class Physics;
class Navigation;

namespace detail {

// Services are asked for many times a step (every tween started, every body's velocity), and
// a lookup by type_index hashes the class's name. Each service class gets a small number the
// first time it is asked for, and a world keeps its services in a list by that number. The
// map by type_index stays the record of what exists; the list only remembers what the map
// answered, so a class numbered twice (a copy of this template in another shared library)
// still finds the one service.
std::size_t newServiceIndex();

template <class S>
std::size_t serviceIndex() {
  static const std::size_t index = newServiceIndex();
  return index;
}

}  // namespace detail

/// A subsystem of the world with hooks at fixed points of the frame. Services run in
/// ascending order(); each kind exists at most once per world.
class WorldService {
 public:
  virtual ~WorldService() = default;
  virtual int order() const = 0;
  /// Once, before the first frame's fixed steps (after the scene is built).
  virtual void start() {}
  /// Every fixed step, after the physics ticks.
  virtual void fixedStep(float /*dt*/) {}
  /// Every frame, after the frame ticks.
  virtual void frameStep(float /*dt*/) {}
  /// An object is about to go (end of frame or world end); its components still exist.
  virtual void objectDestroyed(Object& /*object*/) {}
};

struct WorldConfig {
  float fixedStep = 0.02f;
  int maxFixedSteps = 8;
  std::uint64_t seed = 1;
  /// Shared services; when null the world makes its own (an in-memory store, a log that
  /// keeps lines in memory).
  Store* store = nullptr;
  Log* log = nullptr;
  Haptics* haptics = nullptr;
};

class World {
 public:
  explicit World(WorldConfig config = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Objects.
  /// A new active object, a root or a child of `parent` (at the parent's origin).
  Object& createObject(std::string name, Object* parent = nullptr);
  /// Copies `original`'s whole tree (names, tags, active flags, components and their fields)
  /// as a root at a world position and rotation. References inside the tree point into the
  /// copy; others stay. The copy's components get onCreate at once.
  Object& instantiate(const Object& original, const Vec3& position, const Quat& rotation);
  /// Copies `original` under `parent` (or as a root), keeping its local transform.
  Object& instantiate(const Object& original, Object* parent);
  /// The object and its children go at the end of the frame: their tweens stop, their
  /// sequences end, handles to them read null.
  void destroy(Object& object);
  /// Marks `root` and its tree as a template (prefab): never ticked, never found by tag.
  void markTemplate(Object& root);
  /// Runs onCreate for every component of the tree that has not had it (scene building).
  void awaken(Object& root);
  /// Runs onCreate for one component if it has not had it.
  void awaken(Component& component);

  /// First active object with that tag, in creation order; null if none.
  Object* findWithTag(std::string_view tag) const;
  std::vector<Object*> findAllWithTag(std::string_view tag) const;
  /// Object by path from a root ("Factory/Machine1/Slots", or "/Factory/..." as scene files
  /// write it), active or not; null if none.
  Object* find(std::string_view path) const;
  const std::vector<Object*>& roots() const { return roots_; }
  /// Changes whenever the tree changes: an object made or copied, one re-parented or moved
  /// among its siblings, a tree marked as a template, destroyed objects going (handles to them
  /// read null from then on). Nothing else moves it: not transforms, activation, tags or
  /// components. A tick that reads the children of many objects on every step may keep what
  /// it found for as long as this stays the same.
  std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  /// Changes whenever some object's own active flag (activeSelf) is set to a new value, and
  /// only then: a tick that watches the flags of many objects may skip the frames where it
  /// stayed the same.
  std::uint64_t activationVersion() const { return activationVersion_; }
  /// Calls `f(object)` once for every watched object that changed since the last call (see
  /// Object::watch), in the order they changed, and empties the list. Objects destroyed in
  /// between are not in it.
  template <class F>
  void takeTouched(F&& f) {
    for (std::size_t i = 0; i < touched_.size(); ++i) {
      touched_[i]->touchQueued_ = false;
      f(*touched_[i]);
    }
    touched_.clear();
  }
  /// Roots marked as templates, in the order they were marked.
  const std::vector<Object*>& templateRoots() const { return templates_; }
  /// Every object that exists, in creation order (templates included).
  std::size_t objectCount() const { return objects_.size(); }
  template <class F>
  void forEachObject(F&& f) const {
    for (const auto& o : objects_) f(*o);
  }
  /// The live components of type T (see ComponentView): `for (Button& b : world.each<Button>())`.
  template <class T>
  ComponentView<T> each() const {
    return ComponentView<T>(objects_);
  }

  // The loop.
  void frame(float dt);
  /// The application quits: onQuit for every component, then the store commits.
  void quit();

  // Time.
  float deltaTime() const { return inFixedStep_ ? config_.fixedStep : frameDelta_; }
  float fixedDeltaTime() const { return config_.fixedStep; }
  void setFixedDeltaTime(float step) { config_.fixedStep = step; }
  double time() const { return time_; }
  std::uint64_t frameCount() const { return frames_; }
  std::uint64_t fixedStepCount() const { return fixedSteps_; }
  bool inFixedStep() const { return inFixedStep_; }
  /// Scales the time that frames advance by (0 pauses the game).
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s; }

  // Services.
  Random& random() { return random_; }
  Store& store() { return *store_; }
  const Store& store() const { return *store_; }
  Log& log() { return *log_; }
  const Log& log() const { return *log_; }
  Haptics& haptics() { return *haptics_; }
  const Haptics& haptics() const { return *haptics_; }
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Tweens& tweens();
  Sequences& sequences();
  Physics& physics();
  Navigation& navigation();

  /// The service of type S, made on first use.
  template <class S>
  S& service() {
    if (S* s = findService<S>()) return *s;
    return makeService<S>();
  }
  /// The service of type S, or null while none was made.
  template <class S>
  S* findService() const {
    const std::size_t index = detail::serviceIndex<S>();
    if (index < servicesByIndex_.size()) {
      if (WorldService* s = servicesByIndex_[index]) return static_cast<S*>(s);
    }
    return static_cast<S*>(lookUpService(typeid(S), index));
  }

  /// Trigger reports from physics: calls the hook on every enabled component of `self`
  /// that listens to triggers, with `other` as the touching object.
  enum class Contact { Enter, Stay, Exit };
  void reportTrigger(Object& self, Object& other, Contact contact);
  /// The hook (kHookTriggerEnter, ...) that a report of this kind calls.
  static unsigned hookOf(Contact contact) {
    switch (contact) {
      case Contact::Enter: return kHookTriggerEnter;
      case Contact::Stay: return kHookTriggerStay;
      case Contact::Exit: break;
    }
    return kHookTriggerExit;
  }

  HandleTable& handles() { return handles_; }

 private:
  friend class Object;
  friend class Component;
  void registerComponent(Component& component, const ComponentType& type);
  void registerObject(Object& object);
  void tagChanged(Object& object, const std::string& oldTag);
  void addService(std::type_index key, std::unique_ptr<WorldService> service);
  // The slow paths of service() and findService(), kept out of their callers.
  template <class S>
  [[gnu::noinline]] S& makeService() {
    auto made = std::make_unique<S>(*this);
    S& ref = *made;
    addService(std::type_index(typeid(S)), std::move(made));
    rememberService(detail::serviceIndex<S>(), ref);
    return ref;
  }
  WorldService* lookUpService(const std::type_info& type, std::size_t index) const;
  void rememberService(std::size_t index, WorldService& service) const;
  void runPendingStarts();
  void startServices();
  // The components of one kind of tick, in the order they were registered. Most of them cannot
  // tick on most frames (templates, components of objects never shown, hidden ones), and
  // reading each one and its object every frame misses the cache. A walk therefore keeps the
  // places of those that could tick (`awake`), and the next walk visits only those, for as
  // long as nothing could have made another one able to tick: a component registered,
  // started or enabled, an object becoming active in the hierarchy, the lists compacted
  // (wakeTicks). Nothing else turns canTick from false to true: a template or a destroyed
  // object stays so. Each visit still asks canTick, as a walk over everything would.
  struct TickList {
    std::vector<Component*> all;
    std::vector<std::uint32_t> awake;           // places in `all`, ascending
    std::uint64_t builtAt = ~std::uint64_t{0};  // tickWake_ when `awake` was built
  };
  void wakeTicks() { ++tickWake_; }
  template <void (Component::*Hook)()>
  void tick(TickList& list);
  // The walk over every entry of `list` from `from` on; with `rebuild`, notes the awake ones.
  template <void (Component::*Hook)()>
  void tickAll(TickList& list, std::size_t from, bool rebuild);
  Object& copyTree(const Object& original, Object* parent, RefRemap& remap,
                   std::vector<Component*>& made);
  void collectDestroyed(Object& object, std::vector<Object*>& out);
  void destroyNow();

  WorldConfig config_;
  HandleTable handles_;
  std::unique_ptr<Store> ownStore_;
  std::unique_ptr<Log> ownLog_;
  std::unique_ptr<Haptics> ownHaptics_;
  Store* store_;
  Log* log_;
  Haptics* haptics_;
  Input input_;
  Random random_;

  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Object*> roots_;
  std::vector<Object*> templates_;
  // Looked up by string_view, so a find by tag builds no string.
  struct TagHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view tag) const {
      return std::hash<std::string_view>{}(tag);
    }
  };
  std::unordered_map<std::string, std::vector<Object*>, TagHash, std::equal_to<>> byTag_;
  std::uint64_t nextSerial_ = 1;
  std::uint64_t hierarchyVersion_ = 0;

  // Components not started that may have become startable since they were last looked at:
  // registered, created, enabled, or their object became active in the hierarchy. Nothing
  // else makes a waiting component startable (a destroyed or template object stays so), so
  // the pending starts look at these alone, and components of hidden objects cost nothing
  // while they wait. A heap on the registration order, the order they start in.
  std::vector<Component*> startCandidates_;
  std::vector<Component*> startDeferred_;
  std::uint64_t nextComponentOrder_ = 0;
  void mayStart(Component& c);
  static bool registeredLater(const Component* a, const Component* b);
  TickList physicsTicks_;
  TickList frameTicks_;
  std::vector<Component*> quitHooks_;
  std::uint64_t tickWake_ = 0;
  std::vector<Object*> destroyQueue_;
  // The working lists of destroy and destroyNow, kept between calls so that destroying
  // allocates nothing once they have grown to the game's needs.
  std::vector<Object*> destroyStack_;
  std::vector<Object*> destroyBatch_;
  std::vector<Object*> dying_;
  std::vector<const Object*> deadObjects_;
  std::vector<const Component*> deadComponents_;
  std::vector<std::size_t> destroyPlaces_;
  std::uint64_t activationVersion_ = 0;
  std::vector<Object*> touched_;  // watched objects changed since physics last looked

  std::unordered_map<std::type_index, std::unique_ptr<WorldService>> services_;
  // What services_ answered, by detail::serviceIndex; null where not asked yet.
  mutable std::vector<WorldService*> servicesByIndex_;
  std::vector<WorldService*> serviceOrder_;
  // Counts services added, so a walk over serviceOrder_ notices one added by a hook it called.
  std::uint64_t serviceOrderChanges_ = 0;
  // Calls `hook` on each service in order. A service made by a hook joins the walk when it
  // sorts after the one being called (that one and those before it are not called again).
  template <class Hook>
  void eachService(const Hook& hook) {
    for (std::size_t i = 0; i < serviceOrder_.size(); ++i) {
      WorldService* const current = serviceOrder_[i];
      const std::uint64_t changes = serviceOrderChanges_;
      hook(*current);
      if (changes != serviceOrderChanges_) {
        i = static_cast<std::size_t>(
            std::find(serviceOrder_.begin(), serviceOrder_.end(), current) - serviceOrder_.begin());
      }
    }
  }
  bool servicesStarted_ = false;

  double accumulator_ = 0.0;
  double time_ = 0.0;
  float frameDelta_ = 0.0f;
  float timeScale_ = 1.0f;
  std::uint64_t frames_ = 0;
  std::uint64_t fixedSteps_ = 0;
  bool inFixedStep_ = false;
  bool quitting_ = false;
};

template <class T, class... Args>
T& Object::addComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *c;
  attach(std::move(c), componentType<T>());
  world_->awaken(ref);
  return ref;
}

}  // namespace engine
