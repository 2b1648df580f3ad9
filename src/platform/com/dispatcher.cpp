/*
 * Connects a dispatch interface described in a type library to C++ call functors, and carries out
 * Invoke and GetIDsOfNames against those descriptions. The constructor finds the interface and
 * sorts (id, kind) keys that point back into its function list. bind attaches one call per
 * description after checking its signature, and problems collects every mismatch and every unbound
 * description. invoke picks the description from the flags and maps each rgvarg entry to a
 * declared parameter. It then converts the arguments, runs the call, writes by-reference values
 * back and converts the result. Failures of the call itself go through fail, which fills
 * EXCEPINFO.
 */
#include "dispatcher.h"

#include <algorithm>
#include <array>
#include <span>
#include <tuple>

namespace kob::com {
namespace {

constexpr std::size_t kInlineParameters = 8;

// Only the types listed get a name; any other VARTYPE shows as its decimal number after "type ".
QString typeText(VARTYPE type) {
    switch (type) {
        case VT_EMPTY:
            return QStringLiteral("nothing");
        case VT_I2:
            return QStringLiteral("int16");
        case VT_I4:
            return QStringLiteral("int32");
        case VT_BSTR:
            return QStringLiteral("string");
        case VT_ERROR:
            return QStringLiteral("error");
        case VT_BOOL:
            return QStringLiteral("bool");
        case VT_VARIANT:
            return QStringLiteral("variant");
        default:
            return u"type " + QString::number(type);
    }
}

QString kindText(FunctionKind kind) {
    switch (kind) {
        case FunctionKind::Method:
            return QStringLiteral("method");
        case FunctionKind::PropertyGet:
            return QStringLiteral("property read");
        case FunctionKind::PropertyPut:
            return QStringLiteral("property write");
    }
    // Reached only for a value outside the three enumerators, since each case returns.
    return QStringLiteral("unknown kind");
}

// "(int32, string&) -> bool"
QString signatureText(const std::vector<ParameterDescription>& parameters, VARTYPE result) {
    QStringList types;
    for (const ParameterDescription& parameter : parameters) {
        types << QString(typeText(parameter.type) + (parameter.byReference ? u"&" : u""));
    }
    return QString(u'(' + types.join(u", ") + u") -> " + typeText(result));
}

// "FilePattern (0x6803000C, property read)"
QString functionText(DISPID id, FunctionKind kind, const FunctionDescription* described) {
    // The id shows as its unsigned 32-bit pattern padded to eight digits, so DISPID_PROPERTYPUT
    // (-3) appears as FFFFFFFD.
    const QString number =
        QString::number(static_cast<std::uint32_t>(id), 16).toUpper().rightJustified(8, u'0');
    const QString name = described != nullptr ? described->name : QStringLiteral("function");
    return QString(name + u" (0x" + number + u", " + kindText(kind) + u')');
}

// The four-iterator std::equal also requires equal lengths, so a binding with an extra or a
// missing parameter differs even when the shared prefix matches. Parameter names are not compared.
bool sameShape(const FunctionDescription& described, const DispatchTable::Signature& bound) {
    return described.result == bound.result &&
           std::equal(described.parameters.begin(), described.parameters.end(),
                      bound.parameters.begin(), bound.parameters.end(),
                      [](const ParameterDescription& left, const ParameterDescription& right) {
                          return left.type == right.type && left.byReference == right.byReference;
                      });
}

}  // namespace

DispatchTable::DispatchTable(std::shared_ptr<const TypeLibrary> library, const GUID& interfaceId)
    : library_(std::move(library)), interfaceId_(interfaceId) {
    // Without a library, interfaceIndex_ stays unset, so every lookup fails and invoke answers
    // DISP_E_MEMBERNOTFOUND.
    if (!library_) {
        bindingProblems_ << QStringLiteral("no type library");
        return;
    }
    // errorSource_ becomes the source of every EXCEPINFO that fail fills.
    errorSource_ = library_->name;
    const std::optional<std::size_t> index = library_->indexOf(interfaceId_);
    if (!index || library_->types[*index].kind != TypeKind::DispatchInterface) {
        bindingProblems_ << QString(u"the type library " + library_->name +
                                    u" has no dispatch interface " + interfaceId_.toString());
        return;
    }
    interfaceIndex_ = index;
    const std::vector<FunctionDescription>& functions = library_->types[*index].functions;
    // calls_ runs parallel to the interface's function list by index; an empty slot means nothing
    // is bound for that description.
    calls_.resize(functions.size());
    functionOrder_.reserve(functions.size());
    for (std::size_t i = 0; i < functions.size(); ++i) {
        // Each key keeps its function's original index, so after sorting it still points into
        // functions and calls_.
        functionOrder_.push_back({functions[i].id, functions[i].kind, i});
    }
    // Stable: of two descriptions of one function, the first is found.
    std::stable_sort(functionOrder_.begin(), functionOrder_.end(),
                     [](const FunctionKey& a, const FunctionKey& b) {
                         return std::tie(a.id, a.kind) < std::tie(b.id, b.kind);
                     });
}

std::optional<std::size_t> DispatchTable::indexOf(DISPID id, FunctionKind kind) const {
    if (!interfaceIndex_) {
        return std::nullopt;
    }
    // The binary search relies on the constructor's sort. Among duplicate keys, lower_bound lands
    // on the first one, which the stable sort keeps in declaration order.
    const auto found = std::lower_bound(
        functionOrder_.begin(), functionOrder_.end(), std::tie(id, kind),
        [](const FunctionKey& key, auto wanted) { return std::tie(key.id, key.kind) < wanted; });
    // lower_bound yields the first key not less than (id, kind); it is a hit only if both parts
    // match exactly.
    if (found == functionOrder_.end() || found->id != id || found->kind != kind) {
        return std::nullopt;
    }
    return found->index;
}

const FunctionDescription* DispatchTable::function(DISPID id, FunctionKind kind) const {
    const std::optional<std::size_t> index = indexOf(id, kind);
    // Points into the type library that library_ keeps alive, so the pointer stays usable while
    // this table exists.
    return index ? &library_->types[*interfaceIndex_].functions[*index] : nullptr;
}

void DispatchTable::bind(DISPID id, FunctionKind kind, const Signature& signature, Call call) {
    const std::optional<std::size_t> index = indexOf(id, kind);
    if (!index) {
        bindingProblems_ << QString(functionText(id, kind, nullptr) + u": not described");
        return;
    }
    const FunctionDescription& described = library_->types[*interfaceIndex_].functions[*index];
    const QString where = functionText(id, kind, &described);
    // A second bind to the same slot is recorded and ignored, and the first call stays in place.
    if (calls_[*index]) {
        bindingProblems_ << QString(where + u": bound twice");
        return;
    }
    if (!sameShape(described, signature)) {
        bindingProblems_ << QString(
            where + u": described as " + signatureText(described.parameters, described.result) +
            u", bound as " + signatureText(signature.parameters, signature.result));
        return;
    }
    // Only a binding that passes every check is stored. A failed bind leaves the slot empty, so
    // problems also lists that description as unbound.
    calls_[*index] = std::move(call);
}

// Binding problems come first, then one line for each described function without a call. An empty
// list means every description has a call and no bind failed.
QStringList DispatchTable::problems() const {
    QStringList problems = bindingProblems_;
    if (interfaceIndex_) {
        const std::vector<FunctionDescription>& functions =
            library_->types[*interfaceIndex_].functions;
        for (std::size_t i = 0; i < functions.size(); ++i) {
            if (!calls_[i]) {
                problems << QString(
                    functionText(functions[i].id, functions[i].kind, &functions[i]) +
                    u": no member bound");
            }
        }
    }
    return problems;
}

void DispatchTable::setErrorDescription(HRESULT code, QString description) {
    // A later description for the same code replaces the earlier one.
    errorDescriptions_[code] = std::move(description);
}

// Used only for a missing binding or a failing call. Argument and lookup errors return without
// touching exception.
HRESULT DispatchTable::fail(HRESULT code, EXCEPINFO* exception) const {
    if (exception != nullptr) {
        exception->wCode = 0;
        exception->scode = code;
        exception->source = errorSource_;
        const auto described = errorDescriptions_.find(code);
        exception->description =
            described != errorDescriptions_.end() ? described->second : describeResult(code);
    }
    return code;
}

HRESULT DispatchTable::invoke(void* object, DISPID member, const IID& iid, std::uint16_t flags,
                              DISPPARAMS* parameters, Variant* result, EXCEPINFO* exception,
                              std::uint32_t* argumentError) const {
    // Cleared first so that no failure path leaves a stale value in result.
    if (result != nullptr) {
        *result = Variant();
    }
    if (iid != GUID{}) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    const std::uint32_t argumentCount = parameters != nullptr ? parameters->cArgs : 0;
    const std::uint32_t namedCount = parameters != nullptr ? parameters->cNamedArgs : 0;
    // Rejects counts backed by null arrays and more names than arguments. After this check,
    // argumentCount - namedCount cannot wrap around.
    if ((argumentCount > 0 && parameters->rgvarg == nullptr) ||
        (namedCount > 0 && parameters->rgdispidNamedArgs == nullptr) ||
        namedCount > argumentCount) {
        return E_INVALIDARG;
    }
    const auto reportArgument = [argumentError](std::uint32_t index) {
        if (argumentError != nullptr) {
            *argumentError = index;
        }
    };

    // Reads may come flagged as method, property read or both.
    std::optional<std::size_t> index;
    // A write is looked up only as a property write. Otherwise a method description is preferred,
    // and a call flagged as method alone still falls back to a property read. PROPERTYPUTREF alone
    // finds nothing.
    if ((flags & DISPATCH_PROPERTYPUT) != 0) {
        index = indexOf(member, FunctionKind::PropertyPut);
    } else {
        if ((flags & DISPATCH_METHOD) != 0) {
            index = indexOf(member, FunctionKind::Method);
        }
        if (!index && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0) {
            index = indexOf(member, FunctionKind::PropertyGet);
        }
    }
    if (!index) {
        return DISP_E_MEMBERNOTFOUND;
    }
    const FunctionDescription& function = library_->types[*interfaceIndex_].functions[*index];
    const std::size_t declared = function.parameters.size();
    // There are no optional parameters: the count, named arguments included, must equal the
    // declaration exactly.
    if (argumentCount != declared) {
        return DISP_E_BADPARAMCOUNT;
    }

    // Where in rgvarg each declared parameter is: positional arguments last
    // first, after the named ones, which name their position (or, for the
    // value of a property write, DISPID_PROPERTYPUT).
    const bool isPut = function.kind == FunctionKind::PropertyPut;
    // Members take few parameters: their bookkeeping lives on the stack
    // unless a member takes more than kInlineParameters.
    std::array<std::optional<std::uint32_t>, kInlineParameters> inlineSource;
    std::array<Variant, kInlineParameters> inlineArguments;
    std::vector<std::optional<std::uint32_t>> heapSource;
    std::vector<Variant> heapArguments;
    if (declared > kInlineParameters) {
        heapSource.resize(declared);
        heapArguments.resize(declared);
    }
    const std::span<std::optional<std::uint32_t>> source =
        declared > kInlineParameters ? std::span(heapSource)
                                     : std::span(inlineSource).first(declared);
    const std::span<Variant> arguments = declared > kInlineParameters
                                             ? std::span(heapArguments)
                                             : std::span(inlineArguments).first(declared);
    // Positional arguments fill the first declared parameters in reverse. With 3 arguments and 1
    // named, parameter 0 reads rgvarg[2] and parameter 1 reads rgvarg[1], while rgvarg[0] belongs
    // to the name.
    for (std::uint32_t position = 0; position < argumentCount - namedCount; ++position) {
        source[position] = argumentCount - 1 - position;
    }
    bool valueNamed = false;
    for (std::uint32_t named = 0; named < namedCount; ++named) {
        const DISPID name = parameters->rgdispidNamedArgs[named];
        // For a property write, the last declared parameter is the value, reachable only through
        // DISPID_PROPERTYPUT, so numeric names cover only the parameters before it.
        const std::size_t positions = isPut ? declared - 1 : declared;
        std::size_t position = 0;
        if (isPut && name == DISPID_PROPERTYPUT) {
            position = declared - 1;
            valueNamed = true;
        } else if (name >= 0 && static_cast<std::size_t>(name) < positions) {
            position = static_cast<std::size_t>(name);
        } else {
            reportArgument(named);
            return DISP_E_PARAMNOTFOUND;
        }
        // A position already taken, by a positional argument or an earlier name, is refused and
        // reported with the name's index, which is also its place in rgvarg.
        if (source[position]) {
            reportArgument(named);
            return DISP_E_PARAMNOTFOUND;
        }
        source[position] = named;
    }
    // A write whose value arrives positionally is refused, even when every slot is filled.
    if (isPut && !valueNamed) {
        return DISP_E_PARAMNOTFOUND;
    }

    // Each slot is set by this point, since the counts match and no slot was claimed twice.
    // Parameters declared as VT_VARIANT go through dereference rather than changeType.
    for (std::size_t i = 0; i < declared; ++i) {
        const Variant& given = parameters->rgvarg[*source[i]];
        const VARTYPE type = function.parameters[i].type;
        const HRESULT converted = type == VT_VARIANT ? given.dereference(arguments[i])
                                                     : given.changeType(type, arguments[i]);
        if (FAILED(converted)) {
            // The reported index is the argument's place in rgvarg, not the declared parameter's
            // position.
            reportArgument(*source[i]);
            return converted;
        }
    }

    const Call& call = calls_[*index];
    // A described but unbound member answers E_NOTIMPL through fail, with EXCEPINFO filled.
    if (!call) {
        return fail(E_NOTIMPL, exception);
    }
    Variant value;
    // The call sees only the converted values in arguments; its changes reach the caller only
    // through the write-back below.
    const HRESULT status = call(object, arguments, value);
    if (FAILED(status)) {
        return fail(status, exception);
    }

    // Write-back happens only after success, and only where both the declaration and the given
    // argument are by reference; for a by-value argument the change is dropped.
    for (std::size_t i = 0; i < declared; ++i) {
        const Variant& given = parameters->rgvarg[*source[i]];
        if (!function.parameters[i].byReference || !given.isByRef()) {
            continue;
        }
        if (const HRESULT written = given.assignThroughReference(arguments[i]); FAILED(written)) {
            reportArgument(*source[i]);
            return written;
        }
    }

    // The value is dropped when the caller passes no result slot or the function declares none
    // (VT_EMPTY).
    if (result != nullptr && function.result != VT_EMPTY) {
        if (value.vt() == function.result) {
            *result = std::move(value);  // the common case: already what was declared
            return status;
        }
        // Any other type is dereferenced and then converted to the declared type. A failed
        // conversion returns its code even though the call already ran and references were written
        // back.
        Variant plain;
        HRESULT converted = value.dereference(plain);
        if (SUCCEEDED(converted)) {
            converted = plain.changeType(function.result, *result);
        }
        if (FAILED(converted)) {
            return converted;
        }
    }
    return status;
}

HRESULT DispatchTable::idsOfNames(const IID& iid, const QString* names, std::uint32_t count,
                                  DISPID* ids) const {
    if (iid != GUID{}) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    // With no names, this succeeds before any pointer check, so null arrays pass.
    if (count == 0) {
        return S_OK;
    }
    if (names == nullptr || ids == nullptr) {
        return E_POINTER;
    }
    // Every id starts as DISPID_UNKNOWN, so each name that fails to resolve still reads as
    // unknown.
    std::fill(ids, ids + count, DISPID_UNKNOWN);
    if (!interfaceIndex_) {
        return DISP_E_UNKNOWNNAME;
    }
    const std::vector<FunctionDescription>& functions = library_->types[*interfaceIndex_].functions;
    // names[0] is the member. The first description with that name, compared without case, wins
    // whatever its kind.
    const auto member = std::find_if(functions.begin(), functions.end(), [&](const auto& each) {
        return each.name.compare(names[0], Qt::CaseInsensitive) == 0;
    });
    if (member == functions.end()) {
        return DISP_E_UNKNOWNNAME;
    }
    ids[0] = member->id;
    HRESULT outcome = S_OK;
    // The remaining names are parameters of that member. Their ids are zero-based positions, the
    // same numbers invoke accepts as named arguments. One unknown name makes the outcome
    // DISP_E_UNKNOWNNAME, while the others are still filled in.
    for (std::uint32_t i = 1; i < count; ++i) {
        const auto& parameters = member->parameters;
        const auto parameter =
            std::find_if(parameters.begin(), parameters.end(), [&](const auto& each) {
                // An unnamed parameter never matches, not even an empty requested name.
                return !each.name.isEmpty() &&
                       each.name.compare(names[i], Qt::CaseInsensitive) == 0;
            });
        if (parameter == parameters.end()) {
            outcome = DISP_E_UNKNOWNNAME;
        } else {
            ids[i] = static_cast<DISPID>(parameter - parameters.begin());
        }
    }
    return outcome;
}

}  // namespace kob::com
