#pragma once
// Component lookups ask "is this a T?" of every component they pass, many times a frame. The
// answer depends only on the component's dynamic type, so it is worked out once per type and
// remembered: a pointer lookup replaces most walks over the class hierarchy, and the cast runs
// only for the components that match.
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace engine {

// Yes or no per type, in an open-addressed table keyed by the address of the type's info.
class TypeAnswers {
public:
    enum Answer : int8_t { Unknown = -1, No = 0, Yes = 1 };
    Answer find(const std::type_info* type) const {
        for (size_t i = slot(type);; i = (i + 1) & mask()) {
            if (slots_[i].type == type) return slots_[i].answer;
            if (!slots_[i].type) return Unknown;
        }
    }
    void add(const std::type_info* type, bool yes) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        put(type, yes ? Yes : No);
        ++count_;
    }

private:
    struct Slot {
        const std::type_info* type = nullptr;
        Answer answer = Unknown;
    };
    size_t mask() const { return slots_.size() - 1; }
    size_t slot(const std::type_info* type) const {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(type)) * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }
    void put(const std::type_info* type, Answer a) {
        size_t i = slot(type);
        while (slots_[i].type) i = (i + 1) & mask();
        slots_[i] = Slot{type, a};
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.resize(old.size() * 2);
        ++bits_;
        for (const Slot& s : old)
            if (s.type) put(s.type, s.answer);
    }
    unsigned bits_ = 5;
    std::vector<Slot> slots_ = std::vector<Slot>(32);
    size_t count_ = 0;
};

template <class T, class B> T* matchCast(B* c) {
    // Per thread and never destroyed, so lookups from destructors that run at exit still work.
    thread_local auto* known = new TypeAnswers();
    const std::type_info* type = &typeid(*c);
    TypeAnswers::Answer a = known->find(type);
    if (a == TypeAnswers::Unknown) {
        const bool yes = dynamic_cast<T*>(c) != nullptr;
        known->add(type, yes);
        a = yes ? TypeAnswers::Yes : TypeAnswers::No;
    }
    return a == TypeAnswers::Yes ? dynamic_cast<T*>(c) : nullptr;
}

}  // namespace engine
