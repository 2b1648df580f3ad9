/*
 * Implements the control-site interface for tests: each property-changed call appends its name to
 * changed and returns answer, and reference counting follows the COM rules, with the object
 * deleting itself on its last Release.
 */
#pragma once
// A host's control site for tests: records the property-changed notifications
// it receives, by name, and answers them as the test says.

#include <QStringList>
#include <cstdint>

#include "platform/com/com_types.h"
#include "platform/com/hosting_interfaces.h"

namespace kob::testing {

class RecordingSite final : public com::IControlSite {
public:
    // references_ starts at 1, and that reference is the one make hands to the ComPtr through
    // adopt.
    static com::ComPtr<RecordingSite> make() {
        return com::ComPtr<RecordingSite>::adopt(new RecordingSite);
    }

    QStringList changed;
    com::HRESULT answer = com::S_OK;

    com::HRESULT OnPropertyChanged(const QString& name) override {
        changed.append(name);
        return answer;
    }
    com::HRESULT QueryInterface(const com::IID& iid, void** object) override {
        *object = nullptr;
        // Answers only for IUnknown and IControlSite, adding a reference for each pointer handed
        // out.
        if (iid != com::IID_IUnknown && iid != com::IID_IControlSite) {
            return com::E_NOINTERFACE;
        }
        *object = static_cast<com::IControlSite*>(this);
        AddRef();
        return com::S_OK;
    }
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override {
        const std::uint32_t left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    std::uint32_t references() const { return references_; }

private:
    RecordingSite() = default;
    ~RecordingSite() = default;
    std::uint32_t references_ = 1;
};

}  // namespace kob::testing
