#pragma once
// The interfaces through which a host window and a control it holds meet,
// besides the control's IDispatch.
//
//   host → control   IHostedControl: the site, saved properties, size
//   control → host   IControlSite: "this property changed"
//
// Sizes are in pixels. A control may keep a size of its own (a control that
// shows a fixed image keeps the size of that image): it answers a resize
// request with S_FALSE and the host asks GetExtent for the size it kept.

#include <QSize>
#include <QString>

#include "com_export.h"
#include "com_types.h"

namespace kob::com {

class PropertyBag;

// Implemented by the host, one per control it holds.
class KOB_COM_EXPORT IControlSite : public IUnknown {
public:
    // The control's property `name` changed (through Invoke or by itself).
    // The control forwards a failure to the caller that changed the property
    // (Invoke then answers with it); the property keeps its new value. A
    // control that refuses a change does not notify.
    virtual HRESULT OnPropertyChanged(const QString& name) = 0;

protected:
    ~IControlSite() = default;
};

// Implemented by a control that can be placed on a host window.
class KOB_COM_EXPORT IHostedControl : public IUnknown {
public:
    // The site the control reports to; null detaches it. The control holds a
    // reference to the site until detached, so the host detaches it before
    // letting go of the control.
    virtual HRESULT SetClientSite(IControlSite* site) = 0;
    // Starts a new control with every property at its default.
    virtual HRESULT InitNew() = 0;
    // Starts the control from saved properties; missing ones take their
    // defaults. A value of the wrong type gives DISP_E_TYPEMISMATCH.
    virtual HRESULT Load(const PropertyBag& properties) = 0;
    // Writes the properties that differ from their defaults into the bag.
    virtual HRESULT Save(PropertyBag& properties) = 0;
    // A request to take this size in pixels: S_OK when taken, S_FALSE when
    // the control keeps a size of its own, E_INVALIDARG for a negative size.
    virtual HRESULT SetExtent(const QSize& pixels) = 0;
    virtual HRESULT GetExtent(QSize* pixels) = 0;

protected:
    ~IHostedControl() = default;
};

inline constexpr IID IID_IControlSite{
    0x6CE85758, 0x679C, 0x4320, {0x9B, 0x64, 0x9D, 0xA7, 0xD8, 0xAD, 0x77, 0x45}};
inline constexpr IID IID_IHostedControl{
    0xBBFD184A, 0x1D32, 0x481D, {0xB4, 0xC7, 0x77, 0x3A, 0x18, 0xE1, 0xCC, 0x0A}};

}  // namespace kob::com
