#pragma once
// A control edits a value its caller owns through a Binding: a getter and a setter on a model field (or
// on a piece of view-local state). Every write asks the commit engine for a pass.

#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace stagewright {

template <class T> class Binding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Binding() = default;
    Binding(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}

    bool isValid() const { return get_ && set_; }
    T get() const { return get_ ? get_() : T{}; }
    void set(const T& value) const {
        if (set_) set_(value);
        UpdatePass::shared().request();
    }

    // View-local state that the binding itself keeps (shared by its copies).
    static Binding state(T initial) {
        auto storage = std::make_shared<T>(std::move(initial));
        return Binding([storage] { return *storage; }, [storage](const T& v) { *storage = v; });
    }

    // A field of a QObject model with a getter and a setter; reads a default value and drops writes once
    // the model is gone.
    template <class Model, class R, class A>
    static Binding of(Model* model, R (Model::*getter)() const, void (Model::*setter)(A)) {
        QPointer<Model> guard(model);
        return Binding([guard, getter]() -> T { return guard ? T((guard.data()->*getter)()) : T{}; },
                       [guard, setter](const T& v) {
                           if (guard) (guard.data()->*setter)(v);
                       });
    }

    // One member of the bound value: writing it writes the whole value, the other members as read now.
    template <class M, class U = T>
    requires std::is_class_v<U> Binding<M> member(M U::*field)
    const {
        Binding parent = *this;
        return Binding<M>([parent, field] { return parent.get().*field; },
                          [parent, field](const M& v) {
                              T whole = parent.get();
                              whole.*field = v;
                              if (parent.set_) parent.set_(whole);
                          });
    }

private:
    template <class> friend class Binding;
    Getter get_;
    Setter set_;
};

} // namespace stagewright
