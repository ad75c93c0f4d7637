#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "engine/core/assert.h"

namespace engine {

std::size_t detail::newServiceIndex() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {

bool canTick(const Component& c) {
  const Object& o = c.object();
  return c.started() && c.enabled() && o.activeInHierarchy() && !o.destroyPending() &&
         !o.isTemplate();
}

}  // namespace

World::World(WorldConfig config)
    : config_(config),
      store_(config.store),
      log_(config.log),
      haptics_(config.haptics),
      random_(config.seed) {
  if (store_ == nullptr) {
    ownStore_ = std::make_unique<Store>();
    store_ = ownStore_.get();
  }
  if (log_ == nullptr) {
    ownLog_ = std::make_unique<Log>();
    ownLog_->toMemory(true);
    log_ = ownLog_.get();
  }
  if (haptics_ == nullptr) {
    ownHaptics_ = std::make_unique<Haptics>();
    haptics_ = ownHaptics_.get();
  }
}

World::~World() {
  // Components see their end while every service still exists; then the services go (their
  // sequences and tweens may point at components), then the objects.
  for (const auto& o : objects_) {
    eachService([&o](WorldService& s) { s.objectDestroyed(*o); });
  }
  for (const auto& o : objects_) {
    for (const auto& c : o->components_) c->onDestroy();
  }
  serviceOrder_.clear();
  servicesByIndex_.clear();
  services_.clear();
  objects_.clear();
}

Object& World::createObject(std::string name, Object* parent) {
  SF_ASSERT(parent == nullptr || parent->world_ == this, "a parent belongs to the same world");
  auto owned = std::unique_ptr<Object>(new Object(*this, std::move(name), nextSerial_++));
  Object& o = *owned;
  o.slot_ = handles_.acquire(&o);
  objects_.push_back(std::move(owned));
  ++hierarchyVersion_;
  o.parent_ = parent;
  if (parent != nullptr) {
    parent->children_.push_back(&o);
    o.activeInHierarchy_ = parent->activeInHierarchy_;
    o.template_ = parent->template_;
  } else {
    roots_.push_back(&o);
  }
  return o;
}

void World::registerComponent(Component& c, const ComponentType& type) {
  SF_ASSERT(c.slot_ == nullptr, "a component is registered once");
  c.type_ = &type;
  c.slot_ = handles_.acquire(static_cast<Component*>(&c));
  if (type.hooks & kHookPhysics) physicsTicks_.all.push_back(&c);
  if (type.hooks & kHookFrame) frameTicks_.all.push_back(&c);
  if (type.hooks & kHookQuit) quitHooks_.push_back(&c);
  wakeTicks();
  c.object_->triggerHooks_ |= static_cast<std::uint8_t>(type.hooks & kHookTrigger);
  c.order_ = nextComponentOrder_++;
  mayStart(c);
}

void World::tagChanged(Object& o, const std::string& oldTag) {
  auto it = byTag_.find(oldTag);
  if (it != byTag_.end()) std::erase(it->second, &o);
  auto& list = byTag_[o.tag_];
  // Keep creation order, so finds by tag are stable.
  list.insert(
      std::upper_bound(list.begin(), list.end(), &o,
                       [](const Object* a, const Object* b) { return a->serial_ < b->serial_; }),
      &o);
}

void World::awaken(Object& root) {
  for (const auto& c : root.components_) awaken(*c);
  for (std::size_t i = 0; i < root.children_.size(); ++i) awaken(*root.children_[i]);
}

void World::awaken(Component& c) {
  if (c.created_) return;
  c.created_ = true;
  mayStart(c);
  c.onCreate();
}

void World::markTemplate(Object& root) {
  ++hierarchyVersion_;
  std::vector<Object*> stack{&root};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    o->template_ = true;
    o->touch();
    for (Object* c : o->children_) stack.push_back(c);
  }
  if (root.parent_ == nullptr) {
    std::erase(roots_, &root);
    templates_.push_back(&root);
  }
}

Object& World::copyTree(const Object& src, Object* parent, RefRemap& remap,
                        std::vector<Component*>& made) {
  SF_ASSERT(src.world_ == this, "an object is copied within its own world");
  Object& o = createObject(src.name_, parent);
  o.template_ = parent != nullptr && parent->template_;
  o.setTag(src.tag_);
  o.static_ = src.static_;
  o.localPosition_ = src.localPosition_;
  o.localRotation_ = src.localRotation_;
  o.localScale_ = src.localScale_;
  o.localShape_ = src.localShape_;
  o.activeSelf_ = src.activeSelf_;
  o.activeInHierarchy_ = src.activeSelf_ && (parent == nullptr || parent->activeInHierarchy_);
  remap[src.slot_] = o.slot_;
  for (const auto& c : src.components_) {
    std::unique_ptr<Component> copy = c->type_->create();
    c->type_->copyFields(*c, *copy);
    copy->enabled_ = c->enabled_;
    Component& added = o.attach(std::move(copy), *c->type_);
    remap[c->slot_] = added.slot_;
    made.push_back(&added);
  }
  for (const Object* child : src.children_) copyTree(*child, &o, remap, made);
  return o;
}

Object& World::instantiate(const Object& original, const Vec3& position, const Quat& rotation) {
  RefRemap remap;
  std::vector<Component*> made;
  Object& copy = copyTree(original, nullptr, remap, made);
  copy.setPosition(position);
  copy.setRotation(rotation);
  for (Component* c : made) c->type_->remapRefs(*c, remap);
  for (Component* c : made) awaken(*c);
  return copy;
}

Object& World::instantiate(const Object& original, Object* parent) {
  RefRemap remap;
  std::vector<Component*> made;
  Object& copy = copyTree(original, parent, remap, made);
  for (Component* c : made) c->type_->remapRefs(*c, remap);
  for (Component* c : made) awaken(*c);
  return copy;
}

void World::destroy(Object& object) {
  SF_ASSERT(object.world_ == this, "an object is destroyed by its own world");
  if (object.destroyPending_) return;
  std::vector<Object*>& stack = destroyStack_;
  stack.assign(1, &object);
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    o->destroyPending_ = true;
    o->touch();
    for (Object* c : o->children_) stack.push_back(c);
  }
  destroyQueue_.push_back(&object);
}

Object* World::findWithTag(std::string_view tag) const {
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return nullptr;
  for (Object* o : it->second) {
    if (o->activeInHierarchy_ && !o->template_ && !o->destroyPending_) return o;
  }
  return nullptr;
}

std::vector<Object*> World::findAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return out;
  for (Object* o : it->second) {
    if (o->activeInHierarchy_ && !o->template_ && !o->destroyPending_) out.push_back(o);
  }
  return out;
}

Object* World::find(std::string_view path) const {
  if (path.starts_with('/')) path.remove_prefix(1);  // the scene files' absolute form
  Object* current = nullptr;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(begin, end - begin);
    Object* next = nullptr;
    if (current == nullptr) {
      for (Object* r : roots_) {
        if (r->name_ == name) {
          next = r;
          break;
        }
      }
    } else {
      next = current->findChild(name);
    }
    if (next == nullptr) return nullptr;
    current = next;
    begin = end + 1;
  }
  return current;
}

void World::addService(std::type_index key, std::unique_ptr<WorldService> service) {
  WorldService* s = service.get();
  const bool added = services_.emplace(key, std::move(service)).second;
  SF_ASSERT(added, "a world holds one service of each kind");
  serviceOrder_.insert(std::upper_bound(serviceOrder_.begin(), serviceOrder_.end(), s,
                                        [](const WorldService* a, const WorldService* b) {
                                          return a->order() < b->order();
                                        }),
                       s);
  ++serviceOrderChanges_;
  if (servicesStarted_) s->start();
}

WorldService* World::lookUpService(const std::type_info& type, std::size_t index) const {
  const auto it = services_.find(std::type_index(type));
  if (it == services_.end()) return nullptr;
  rememberService(index, *it->second);
  return it->second.get();
}

void World::rememberService(std::size_t index, WorldService& service) const {
  if (servicesByIndex_.size() <= index) servicesByIndex_.resize(index + 1, nullptr);
  servicesByIndex_[index] = &service;
}

void World::startServices() {
  servicesStarted_ = true;
  // A service's start may make another service; walk by index over a snapshot.
  const std::vector<WorldService*> order = serviceOrder_;
  for (WorldService* s : order) s->start();
}

// For the heap of start candidates: the earliest registered on top.
bool World::registeredLater(const Component* a, const Component* b) {
  return a->order_ > b->order_;
}

void World::mayStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startCandidates_.push_back(&c);
  std::push_heap(startCandidates_.begin(), startCandidates_.end(), registeredLater);
}

void World::runPendingStarts() {
  if (startCandidates_.empty()) return;
  SF_ASSERT(startDeferred_.empty(), "the deferred starts went back at the end of the last round");
  // In registration order, as a walk over every waiting component would go. A start may make
  // others startable: those registered later start in this round, as the walk would reach
  // them; those earlier wait for the next round, as the walk would have passed them.
  std::uint64_t reached = 0;
  while (!startCandidates_.empty()) {
    std::pop_heap(startCandidates_.begin(), startCandidates_.end(), registeredLater);
    Component* c = startCandidates_.back();
    startCandidates_.pop_back();
    if (c->order_ < reached) {
      startDeferred_.push_back(c);  // still queued
      continue;
    }
    reached = c->order_;
    c->startQueued_ = false;
    const Object& o = c->object();
    // Templates and dying objects never start; the others wait to be woken again.
    if (o.destroyPending_ || o.template_) continue;
    if (!c->created_ || !c->enabled_ || !o.activeInHierarchy_) continue;
    c->started_ = true;
    wakeTicks();
    c->onStart();
  }
  for (Component* c : startDeferred_) {
    startCandidates_.push_back(c);
    std::push_heap(startCandidates_.begin(), startCandidates_.end(), registeredLater);
  }
  startDeferred_.clear();
}

template <void (Component::*Hook)()>
void World::tick(TickList& list) {
  const std::uint64_t wakeAtStart = tickWake_;
  if (list.builtAt != wakeAtStart) {
    // Should something wake during the walk, some entry behind it may tick next time although
    // it was not noted: the next walk is a full one again.
    list.builtAt = wakeAtStart;
    tickAll<Hook>(list, 0, true);
    return;
  }
  // Hooks never touch the awake places (they may add to `all`, which is read through its
  // vector each time).
  std::uint32_t* const awake = list.awake.data();
  const std::size_t count = list.awake.size();
  std::size_t kept = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint32_t at = awake[k];
    Component* c = list.all[at];
    if (!canTick(*c)) continue;  // asleep until something wakes the ticks
    awake[kept++] = at;
    (c->*Hook)();
    if (tickWake_ != wakeAtStart) {
      // Some entry not noted may tick from now on: the rest of this walk looks at every
      // entry past this one, and the next walk at all of them.
      tickAll<Hook>(list, at + std::size_t{1}, false);
      return;
    }
  }
  list.awake.resize(kept);
}

template <void (Component::*Hook)()>
void World::tickAll(TickList& list, std::size_t from, bool rebuild) {
  if (rebuild) list.awake.clear();
  // Hooks may register components (appended, not started yet): the size is read every time.
  for (std::size_t i = from; i < list.all.size(); ++i) {
    Component* c = list.all[i];
    if (!canTick(*c)) continue;
    if (rebuild) list.awake.push_back(static_cast<std::uint32_t>(i));
    (c->*Hook)();
  }
}

void World::reportTrigger(Object& self, Object& other, Contact contact) {
  // Most reports go to objects that only carry a volume, or whose components take only some
  // kinds of report (most ignore stays).
  const unsigned hook = hookOf(contact);
  if (!(self.triggerHooks_ & hook) || self.destroyPending_ || !self.activeInHierarchy_) return;
  for (std::size_t i = 0; i < self.components_.size(); ++i) {
    Component* c = self.components_[i].get();
    if (!(c->type_->hooks & hook) || !canTick(*c)) continue;
    switch (contact) {
      case Contact::Enter: c->onTriggerEnter(other); break;
      case Contact::Stay: c->onTriggerStay(other); break;
      case Contact::Exit: c->onTriggerExit(other); break;
    }
  }
}

void World::frame(float dt) {
  if (!servicesStarted_) startServices();
  dt *= timeScale_;
  frameDelta_ = dt;
  time_ += dt;
  accumulator_ += dt;

  const double step = config_.fixedStep;
  int steps = 0;
  while (accumulator_ + 1e-6 >= step && steps < config_.maxFixedSteps) {
    inFixedStep_ = true;
    runPendingStarts();
    tick<&Component::onPhysics>(physicsTicks_);
    eachService([this](WorldService& s) { s.fixedStep(config_.fixedStep); });
    inFixedStep_ = false;
    accumulator_ -= step;
    ++steps;
    ++fixedSteps_;
  }
  // A frame too long for the cap drops the backlog rather than spiralling.
  if (steps == config_.maxFixedSteps && accumulator_ >= step) accumulator_ = 0.0;
  if (accumulator_ < 0.0) accumulator_ = 0.0;

  runPendingStarts();
  tick<&Component::onFrame>(frameTicks_);
  eachService([dt](WorldService& s) { s.frameStep(dt); });

  destroyNow();
  store_->commit();
  ++frames_;
}

void World::quit() {
  if (quitting_) return;
  quitting_ = true;
  for (std::size_t i = 0; i < quitHooks_.size(); ++i) {
    Component* c = quitHooks_[i];
    if (canTick(*c)) c->onQuit();
  }
  store_->commit();
  log_->flush();
}

void World::collectDestroyed(Object& object, std::vector<Object*>& out) {
  out.push_back(&object);
  for (Object* c : object.children_) collectDestroyed(*c, out);
}

void World::destroyNow() {
  while (!destroyQueue_.empty()) {
    ++hierarchyVersion_;
    SF_ASSERT(
        destroyBatch_.empty() && dying_.empty() && deadObjects_.empty() && deadComponents_.empty(),
        "each round of destroyNow clears its working lists at its end");
    std::vector<Object*>& queue = destroyBatch_;
    queue.swap(destroyQueue_);
    // Only the topmost of each dying tree: its children come along.
    std::erase_if(queue, [](const Object* o) {
      return o->parent_ != nullptr && o->parent_->destroyPending_;
    });
    std::vector<Object*>& dying = dying_;
    for (Object* o : queue) collectDestroyed(*o, dying);

    for (Object* o : dying) {
      eachService([o](WorldService& s) { s.objectDestroyed(*o); });
    }
    for (Object* o : dying) {
      for (std::size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->onDestroy();
    }
    // The lists below hold every object or ticking component, each in creation order (objects
    // by serial, components by registration): only the part from the first dying entry on is
    // walked, comparing addresses with the dying ones (sorted), without a look into any entry
    // there. Objects destroyed by an onDestroy above go in the next round, whole.
    std::vector<const Object*>& deadObjects = deadObjects_;
    deadObjects.assign(dying.begin(), dying.end());
    std::vector<const Component*>& deadComponents = deadComponents_;
    std::uint64_t firstOrder = ~std::uint64_t{0};
    for (const Object* o : dying) {
      for (const auto& c : o->components_) {
        deadComponents.push_back(c.get());
        firstOrder = std::min(firstOrder, c->order_);
      }
    }
    std::sort(deadObjects.begin(), deadObjects.end(), std::less<>());
    std::sort(deadComponents.begin(), deadComponents.end(), std::less<>());
    const auto gone = [&deadComponents](const Component* c) {
      return std::binary_search(deadComponents.begin(), deadComponents.end(), c, std::less<>());
    };
    const auto dead = [&deadObjects](const Object* o) {
      return std::binary_search(deadObjects.begin(), deadObjects.end(), o, std::less<>());
    };
    const auto eraseGone = [&](std::vector<Component*>& list) {
      const auto from = std::lower_bound(
          list.begin(), list.end(), firstOrder,
          [](const Component* c, std::uint64_t order) { return c->order_ < order; });
      list.erase(std::remove_if(from, list.end(), gone), list.end());
    };
    eraseGone(physicsTicks_.all);
    eraseGone(frameTicks_.all);
    wakeTicks();  // the places in the lists moved
    eraseGone(quitHooks_);
    if (std::erase_if(startCandidates_, gone) != 0) {  // a heap: not in order
      std::make_heap(startCandidates_.begin(), startCandidates_.end(), registeredLater);
    }
    std::erase_if(touched_, dead);

    for (Object* o : queue) {
      auto& siblings = o->parent_ != nullptr ? o->parent_->children_ : roots_;
      std::erase(siblings, o);
      std::erase(templates_, o);
    }
    for (Object* o : dying) {
      for (const auto& c : o->components_) handles_.release(c->slot_);
      handles_.release(o->slot_);
      auto it = byTag_.find(o->tag_);
      if (it != byTag_.end()) std::erase(it->second, o);
    }
    // The dying objects' places, found by serial; the rest closes up behind them, and the
    // dying ones go in the order of their places, as a walk over the whole list would free them.
    std::vector<std::size_t>& places = destroyPlaces_;
    places.clear();
    for (const Object* o : dying) {
      const auto it = std::lower_bound(objects_.begin(), objects_.end(), o->serial_,
                                       [](const std::unique_ptr<Object>& a, std::uint64_t serial) {
                                         return a->serial_ < serial;
                                       });
      SF_ASSERT(it != objects_.end() && it->get() == o, "a dying object is in the object list");
      places.push_back(static_cast<std::size_t>(it - objects_.begin()));
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    std::size_t to = places.empty() ? objects_.size() : places.front();
    for (std::size_t i = 0; i < places.size(); ++i) {
      objects_[places[i]].reset();
      const std::size_t end = i + 1 < places.size() ? places[i + 1] : objects_.size();
      for (std::size_t from = places[i] + 1; from < end; ++from) {
        objects_[to++] = std::move(objects_[from]);
      }
    }
    objects_.resize(to);
    // Nothing freed stays named in the working lists.
    queue.clear();
    dying.clear();
    deadObjects.clear();
    deadComponents.clear();
  }
}

}  // namespace engine
