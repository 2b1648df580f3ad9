#pragma once
// Generic dispatch by identifier: IDispatch::Invoke driven by a type
// library's description of an interface, calling typed C++ members.
//
// A control describes its interface in its type library and binds each
// function to an ordinary C++ member once, at start-up:
//
//     auto dispatcher = std::make_shared<Dispatcher<FileSearch>>(library, kIID_FileSearch);
//     dispatcher->property(0x6803000C, &FileSearch::filePattern, &FileSearch::setFilePattern)
//         .property(0x68030010, &FileSearch::fileList)
//         .method(0x60030016, &FileSearch::search)
//         .variable(0x40030000, &FileSearch::searchFlag);
//     Q_ASSERT(dispatcher->problems().isEmpty());
//
// Members take and return std::int16_t (VT_I2), std::int32_t (VT_I4), bool
// (VT_BOOL), QString (VT_BSTR) or Variant (VT_VARIANT). A parameter taken by
// non-const reference is a by-reference parameter: the caller sees the
// member's changes. A member returns its result in one of three ways:
//   - as a plain value (or void for none): it cannot fail;
//   - HRESULT, with a last parameter T* receiving the result: it may fail;
//   - HRESULT alone, when the description says the function returns nothing.
// Because HRESULT is a 32-bit integer, a member returning std::int32_t
// without a last pointer parameter is read as a status when its function
// returns nothing, and as a VT_I4 result otherwise.
//
// Binding compares each member with its description (number, types and
// by-reference flags of parameters, result type); problems() lists every
// mismatch and every described function left unbound.
//
// Invoke then:
//   - finds the function by identifier and flags: DISPATCH_METHOD reaches a
//     method or, failing that, a property read; DISPATCH_PROPERTYGET a
//     property read; DISPATCH_PROPERTYPUT a property write, whose value is
//     the named argument DISPID_PROPERTYPUT. Anything else, or an unknown
//     identifier, is DISP_E_MEMBERNOTFOUND;
//   - takes arguments positionally (last first in rgvarg) or named by their
//     position in the parameter list (see GetIDsOfNames); a wrong number is
//     DISP_E_BADPARAMCOUNT, a position named twice or out of range
//     DISP_E_PARAMNOTFOUND;
//   - converts each argument to its declared type (Variant::changeType,
//     references followed; a VT_VARIANT parameter receives the referenced
//     value); a failure is returned with *argumentError set to the
//     argument's index in rgvarg;
//   - calls the member; its failure is returned as it is, with EXCEPINFO
//     filled when the caller gives one, and nothing written back;
//   - writes each by-reference parameter back through the caller's argument
//     when the caller passed a reference (converted to the referenced type;
//     a value that does not fit fails with *argumentError set);
//   - stores the result, converted to the declared type, when the caller
//     asks for one.
// Calls must name the interface IID_NULL (GUID{}); the locale is ignored.

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "com_export.h"
#include "com_types.h"
#include "ref_counted.h"
#include "type_library.h"
#include "variant.h"

namespace kob::com {

// ---- The untyped core -----------------------------------------------------------

// The part of dispatch that does not depend on the control's class: finding
// functions, checking and converting arguments, writing references back,
// converting results. Members are bound as type-erased calls on a void*
// object; Dispatcher<Control> below is the typed front.
class KOB_COM_EXPORT DispatchTable {
public:
    // What a bound member takes and returns, in the description's terms
    // (parameter names are not compared).
    struct Signature {
        std::vector<ParameterDescription> parameters;
        VARTYPE result = VT_EMPTY;
    };
    // Receives the arguments in declaration order, already converted to the
    // declared types; may change by-reference ones in place; stores its result
    // (of the declared type) in result.
    using Call =
        std::function<HRESULT(void* object, std::span<Variant> arguments, Variant& result)>;

    // The dispatch interface interfaceId of library. When there is none,
    // problems() says so and every call fails.
    DispatchTable(std::shared_ptr<const TypeLibrary> library, const GUID& interfaceId);

    const std::shared_ptr<const TypeLibrary>& library() const { return library_; }
    const GUID& interfaceId() const { return interfaceId_; }
    // The interface's position in library()->types; nothing when absent.
    std::optional<std::size_t> interfaceIndex() const { return interfaceIndex_; }

    // The described function; null when there is none.
    const FunctionDescription* function(DISPID id, FunctionKind kind) const;

    // Binds call to the function (id, kind). A function that is not
    // described, is already bound, or whose description differs from
    // signature is recorded in problems() and stays unbound.
    void bind(DISPID id, FunctionKind kind, const Signature& signature, Call call);

    // Binding mismatches, then every described function without a member.
    QStringList problems() const;

    // What EXCEPINFO says about a failing member: its source (the library's
    // name unless set) and a description of each failure code (describeResult
    // unless set).
    void setErrorSource(QString source) { errorSource_ = std::move(source); }
    void setErrorDescription(HRESULT code, QString description);

    // IDispatch::Invoke on object (the pointer the bound calls receive).
    HRESULT invoke(void* object, DISPID member, const IID& iid, std::uint16_t flags,
                   DISPPARAMS* parameters, Variant* result, EXCEPINFO* exception,
                   std::uint32_t* argumentError) const;

    // IDispatch::GetIDsOfNames: names[0] is a member's name, the others its
    // parameters' names; letter case is ignored. A parameter's identifier is
    // its position. Unknown names get DISPID_UNKNOWN and the call returns
    // DISP_E_UNKNOWNNAME.
    HRESULT idsOfNames(const IID& iid, const QString* names, std::uint32_t count,
                       DISPID* ids) const;

private:
    std::optional<std::size_t> indexOf(DISPID id, FunctionKind kind) const;
    HRESULT fail(HRESULT code, EXCEPINFO* exception) const;

    std::shared_ptr<const TypeLibrary> library_;
    GUID interfaceId_;
    std::optional<std::size_t> interfaceIndex_;
    std::vector<Call> calls_;  // parallel to the interface's functions
    // The interface's functions by (identifier, kind): every call looks one up.
    struct FunctionKey {
        DISPID id;
        FunctionKind kind;
        std::size_t index;
    };
    std::vector<FunctionKey> functionOrder_;
    QStringList bindingProblems_;
    QString errorSource_;
    std::map<HRESULT, QString> errorDescriptions_;
};

// ---- Typed members ------------------------------------------------------------------

namespace dispatch_detail {

// The C++ types a member may take or return, and their automation types.
template <typename T>
struct Automation {
    static constexpr bool kSupported = false;
};
template <>
struct Automation<std::int16_t> {
    static constexpr bool kSupported = true;
    static constexpr VARTYPE kType = VT_I2;
    static Variant wrap(std::int16_t value) { return Variant::fromInt16(value); }
    static std::int16_t unwrap(const Variant& value) { return value.int16().value_or(0); }
};
template <>
struct Automation<std::int32_t> {
    static constexpr bool kSupported = true;
    static constexpr VARTYPE kType = VT_I4;
    static Variant wrap(std::int32_t value) { return Variant::fromInt32(value); }
    static std::int32_t unwrap(const Variant& value) { return value.int32().value_or(0); }
};
template <>
struct Automation<bool> {
    static constexpr bool kSupported = true;
    static constexpr VARTYPE kType = VT_BOOL;
    static Variant wrap(bool value) { return Variant::fromBool(value); }
    static bool unwrap(const Variant& value) { return value.boolean().value_or(false); }
};
template <>
struct Automation<QString> {
    static constexpr bool kSupported = true;
    static constexpr VARTYPE kType = VT_BSTR;
    static Variant wrap(QString value) { return Variant::fromString(std::move(value)); }
    static QString unwrap(const Variant& value) { return value.string().value_or(QString()); }
};
template <>
struct Automation<Variant> {
    static constexpr bool kSupported = true;
    static constexpr VARTYPE kType = VT_VARIANT;
    static Variant wrap(Variant value) { return value; }
    static Variant unwrap(const Variant& value) { return value; }
};

// A member function's result, class and parameters.
template <typename Member>
struct MemberTraits {
    static constexpr bool kIsMemberFunction = false;
};
template <typename R, typename C, typename... A>
struct MemberFunction {
    static constexpr bool kIsMemberFunction = true;
    using Result = R;
    using Class = C;
    using Parameters = std::tuple<A...>;
};
template <typename R, typename C, typename... A>
struct MemberTraits<R (C::*)(A...)> : MemberFunction<R, C, A...> {};
template <typename R, typename C, typename... A>
struct MemberTraits<R (C::*)(A...) const> : MemberFunction<R, C, A...> {};
template <typename R, typename C, typename... A>
struct MemberTraits<R (C::*)(A...) noexcept> : MemberFunction<R, C, A...> {};
template <typename R, typename C, typename... A>
struct MemberTraits<R (C::*)(A...) const noexcept> : MemberFunction<R, C, A...> {};

template <typename... A>
struct TypeList {};

template <typename... A>
constexpr bool lastIsPointer() {
    if constexpr (sizeof...(A) == 0) {
        return false;
    } else {
        return std::is_pointer_v<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>>;
    }
}

template <typename... A>
constexpr bool pointerOnlyLast() {
    constexpr bool kPointers[] = {std::is_pointer_v<A>..., false};
    for (std::size_t i = 0; i + 1 < sizeof...(A); ++i) {
        if (kPointers[i]) {
            return false;
        }
    }
    return true;
}

// How a parameter of C++ type Arg reaches the member: a by-value, const
// reference or reference parameter holds the converted argument.
template <typename Arg>
struct Slot {
    using Value = std::remove_cvref_t<Arg>;
    static_assert(Automation<Value>::kSupported,
                  "a member takes std::int16_t, std::int32_t, bool, QString or Variant");
    static_assert(!std::is_rvalue_reference_v<Arg>, "a member takes no rvalue references");
    static constexpr bool kByReference =
        std::is_lvalue_reference_v<Arg> && !std::is_const_v<std::remove_reference_t<Arg>>;

    Value value;

    static Slot load(std::span<Variant> arguments, std::size_t index) {
        return Slot{Automation<Value>::unwrap(arguments[index])};
    }
    Arg pass() {
        if constexpr (std::is_reference_v<Arg>) {
            return value;
        } else {
            return std::move(value);
        }
    }
    void store(std::span<Variant> arguments, std::size_t index) {
        if constexpr (kByReference) {
            arguments[index] = Automation<Value>::wrap(value);
        }
    }
    static ParameterDescription describe() {
        return {QString(), Automation<Value>::kType, kByReference};
    }
};

// The last parameter T* of a member returning HRESULT: receives the result.
template <typename T>
struct Slot<T*> {
    static_assert(Automation<T>::kSupported,
                  "a member returns std::int16_t, std::int32_t, bool, QString or Variant");
    T value{};

    static Slot load(std::span<Variant>, std::size_t) { return Slot{}; }
    T* pass() { return &value; }
    void store(std::span<Variant>, std::size_t) {}
};

enum class ResultShape { None, Value, Status, StatusAndPointer };

template <typename Control, typename Member, typename... A, std::size_t... I>
HRESULT callMember(Control& control, Member member, ResultShape shape,
                   [[maybe_unused]] std::span<Variant> arguments, Variant& result, TypeList<A...>,
                   std::index_sequence<I...>) {
    using R = typename MemberTraits<Member>::Result;
    std::tuple<Slot<A>...> slots{Slot<A>::load(arguments, I)...};
    HRESULT status = S_OK;
    if constexpr (std::is_void_v<R>) {
        std::invoke(member, control, std::get<I>(slots).pass()...);
    } else {
        R returned = std::invoke(member, control, std::get<I>(slots).pass()...);
        if constexpr (std::is_same_v<R, HRESULT>) {
            if (shape == ResultShape::Value) {
                result = Automation<R>::wrap(returned);
            } else {
                status = returned;
            }
        } else {
            result = Automation<R>::wrap(std::move(returned));
        }
    }
    if constexpr (lastIsPointer<A...>()) {
        using Out = std::remove_pointer_t<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>>;
        if (SUCCEEDED(status)) {
            result = Automation<Out>::wrap(std::move(std::get<sizeof...(A) - 1>(slots).value));
        }
    }
    (std::get<I>(slots).store(arguments, I), ...);
    return status;
}

// The signature a member presents and how its result comes back, given the
// description it is bound to (which settles whether an int32 is a status).
template <typename Member, typename... A>
std::pair<DispatchTable::Signature, ResultShape> signatureOf(
    [[maybe_unused]] const FunctionDescription* described, TypeList<A...>) {
    static_assert(pointerOnlyLast<A...>(), "only the last parameter, the result, may be a pointer");
    using R = typename MemberTraits<Member>::Result;
    constexpr bool kPointer = lastIsPointer<A...>();
    DispatchTable::Signature signature;
    (
        [&] {
            if constexpr (!std::is_pointer_v<A>) {
                signature.parameters.push_back(Slot<A>::describe());
            }
        }(),
        ...);
    ResultShape shape = ResultShape::None;
    if constexpr (kPointer) {
        static_assert(std::is_same_v<R, HRESULT>,
                      "a member with a result parameter returns HRESULT");
        using Out = std::remove_pointer_t<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>>;
        signature.result = Automation<Out>::kType;
        shape = ResultShape::StatusAndPointer;
    } else if constexpr (std::is_void_v<R>) {
        shape = ResultShape::None;
    } else {
        static_assert(Automation<R>::kSupported,
                      "a member returns std::int16_t, std::int32_t, bool, QString or Variant");
        const bool status =
            std::is_same_v<R, HRESULT> && described != nullptr && described->result == VT_EMPTY;
        shape = status ? ResultShape::Status : ResultShape::Value;
        signature.result = status ? VT_EMPTY : Automation<R>::kType;
    }
    return {std::move(signature), shape};
}

template <typename... A>
TypeList<A...> typeListOf(std::tuple<A...>*) {
    return {};
}

}  // namespace dispatch_detail

// ---- The typed front -------------------------------------------------------------------

template <typename Control>
class Dispatcher {
public:
    Dispatcher(std::shared_ptr<const TypeLibrary> library, const GUID& interfaceId)
        : table_(std::move(library), interfaceId) {}

    // Binds a method.
    template <typename Member>
    Dispatcher& method(DISPID id, Member member) {
        bindMember(id, FunctionKind::Method, member);
        return *this;
    }
    // Binds a read-only property.
    template <typename Getter>
    Dispatcher& property(DISPID id, Getter getter) {
        bindMember(id, FunctionKind::PropertyGet, getter);
        return *this;
    }
    // Binds a property's read and write.
    template <typename Getter, typename Setter>
    Dispatcher& property(DISPID id, Getter getter, Setter setter) {
        bindMember(id, FunctionKind::PropertyGet, getter);
        bindMember(id, FunctionKind::PropertyPut, setter);
        return *this;
    }
    // Binds a public variable: a property read and write of a data member.
    template <typename T, typename Owner>
    Dispatcher& variable(DISPID id, T Owner::*field) {
        static_assert(std::is_base_of_v<Owner, Control>);
        using Type = dispatch_detail::Automation<T>;
        static_assert(Type::kSupported,
                      "a variable is std::int16_t, std::int32_t, bool, QString or Variant");
        table_.bind(id, FunctionKind::PropertyGet, {{}, Type::kType},
                    [field](void* object, std::span<Variant>, Variant& result) {
                        result = Type::wrap(static_cast<Control*>(object)->*field);
                        return S_OK;
                    });
        table_.bind(id, FunctionKind::PropertyPut, {{{QString(), Type::kType, false}}, VT_EMPTY},
                    [field](void* object, std::span<Variant> arguments, Variant&) {
                        static_cast<Control*>(object)->*field = Type::unwrap(arguments[0]);
                        return S_OK;
                    });
        return *this;
    }

    // See DispatchTable.
    void setErrorSource(QString source) { table_.setErrorSource(std::move(source)); }
    void setErrorDescription(HRESULT code, QString description) {
        table_.setErrorDescription(code, std::move(description));
    }
    QStringList problems() const { return table_.problems(); }
    const DispatchTable& table() const { return table_; }

    HRESULT invoke(Control& control, DISPID member, const IID& iid, std::uint16_t flags,
                   DISPPARAMS* parameters, Variant* result, EXCEPINFO* exception,
                   std::uint32_t* argumentError) const {
        return table_.invoke(&control, member, iid, flags, parameters, result, exception,
                             argumentError);
    }

private:
    template <typename Member>
    void bindMember(DISPID id, FunctionKind kind, Member member) {
        using Traits = dispatch_detail::MemberTraits<Member>;
        static_assert(Traits::kIsMemberFunction, "bind a pointer to a member function");
        static_assert(std::is_base_of_v<typename Traits::Class, Control>,
                      "bind a member function of the control or of its base");
        using Parameters = typename Traits::Parameters;
        constexpr std::size_t kCount = std::tuple_size_v<Parameters>;
        const auto types = dispatch_detail::typeListOf(static_cast<Parameters*>(nullptr));
        auto [signature, shape] =
            dispatch_detail::signatureOf<Member>(table_.function(id, kind), types);
        table_.bind(id, kind, signature,
                    [member, shape = shape, types](void* object, std::span<Variant> arguments,
                                                   Variant& result) {
                        return dispatch_detail::callMember(*static_cast<Control*>(object), member,
                                                           shape, arguments, result, types,
                                                           std::make_index_sequence<kCount>());
                    });
    }

    DispatchTable table_;
};

// ---- A ready-made dispatch object -------------------------------------------------------

// IUnknown and IDispatch over a Dispatcher, so a control writes only its typed
// members:
//
//     class FileSearch final : public DispatchObject<FileSearch> { ... };
//
// QueryInterface answers IID_IUnknown, IID_IDispatch and the interface's own
// identifier with the IDispatch; queryOtherInterface may add more. A new
// object holds one reference, owned by its creator (ComPtr::adopt), and
// deletes itself when the last reference is released. When liveObjects is
// given, it counts the objects alive (for DllCanUnloadNow); it must outlive
// them.
template <typename Control>
class DispatchObject : public RefCounted<IDispatch, DispatchObject<Control>> {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch ||
            iid == dispatcher_->table().interfaceId()) {
            return this->handOut(object);
        }
        return queryOtherInterface(iid, object);
    }

    HRESULT GetTypeInfoCount(std::uint32_t* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t index, LCID, ITypeInfo** info) override {
        if (info == nullptr) {
            return E_POINTER;
        }
        *info = nullptr;
        const std::optional<std::size_t> type = dispatcher_->table().interfaceIndex();
        if (index != 0 || !type) {
            return DISP_E_BADINDEX;
        }
        return createTypeInfo(dispatcher_->table().library(), *type, info);
    }
    HRESULT GetIDsOfNames(const IID& iid, const QString* names, std::uint32_t count, LCID,
                          DISPID* ids) override {
        return dispatcher_->table().idsOfNames(iid, names, count, ids);
    }
    HRESULT Invoke(DISPID member, const IID& iid, LCID, std::uint16_t flags, DISPPARAMS* parameters,
                   Variant* result, EXCEPINFO* exception, std::uint32_t* argumentError) override {
        return dispatcher_->invoke(static_cast<Control&>(*this), member, iid, flags, parameters,
                                   result, exception, argumentError);
    }

protected:
    explicit DispatchObject(std::shared_ptr<const Dispatcher<Control>> dispatcher,
                            std::atomic<std::int32_t>* liveObjects = nullptr)
        : dispatcher_(std::move(dispatcher)), liveObjects_(liveObjects) {
        if (liveObjects_ != nullptr) {
            ++*liveObjects_;
        }
    }
    virtual ~DispatchObject() {
        if (liveObjects_ != nullptr) {
            --*liveObjects_;
        }
    }

    // Further interfaces of the control: on success, AddRef and store the
    // interface in *object.
    virtual HRESULT queryOtherInterface(const IID&, void**) { return E_NOINTERFACE; }

private:
    friend class RefCounted<IDispatch, DispatchObject<Control>>;

    std::shared_ptr<const Dispatcher<Control>> dispatcher_;
    std::atomic<std::int32_t>* liveObjects_;  // not owned
};

}  // namespace kob::com
