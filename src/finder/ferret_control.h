#pragma once
// The Ferret control: the dispatch interface _Ferret over a FinderModel, and
// the hosting side (site, saved properties, size). A host reaches it only
// through Invoke by dispatch identifier (ferret_identity.h) and
// IHostedControl.
//
// Accessors pass a component's value through: a read returns it, a write
// sets it and then tells the host's site that the property changed, under
// the component's property name ("FileName" for Filename). A value the
// component refuses fails the call and tells the site nothing; a failing
// site's answer is returned to the caller. Writing Drive is the exception:
// it never fails.

#include <QSize>
#include <QString>
#include <cstdint>

#include "finder_model.h"
#include "platform/com/component_server.h"
#include "platform/com/dispatcher.h"
#include "platform/com/hosting_interfaces.h"
#include "platform/com/variant.h"

namespace kob::finder {

class FerretControl final : public com::DispatchObject<FerretControl>, public com::IHostedControl {
public:
    explicit FerretControl(com::ServerLifetime& lifetime);

    // IUnknown, shared by both interfaces.
    com::HRESULT QueryInterface(const com::IID& iid, void** object) override;
    std::uint32_t AddRef() override { return DispatchObject::AddRef(); }
    std::uint32_t Release() override { return DispatchObject::Release(); }

    // ---- _Ferret ----
    std::int16_t searchFlag() const { return model_.searchFlag; }
    void setSearchFlag(std::int16_t value) { model_.searchFlag = value; }
    QString searchingInDir() const { return model_.searchingInDir; }
    void setSearchingInDir(const QString& value) { model_.searchingInDir = value; }

    QString filename() const { return model_.files().fileName(); }
    com::HRESULT setFilename(const QString& value);
    com::HRESULT fileList(std::int32_t index, QString* value) const;
    std::int32_t fileListCount() const { return model_.files().listCount(); }
    std::int32_t fileListIndex() const { return model_.files().listIndex(); }
    com::HRESULT setFileListIndex(std::int32_t value);
    QString filePath() const { return model_.files().path(); }
    com::HRESULT setFilePath(const QString& value);
    QString filePattern() const { return model_.files().pattern(); }
    com::HRESULT setFilePattern(const QString& value);

    com::HRESULT driveList(std::int32_t index, QString* value) const;
    std::int32_t driveListCount() const { return model_.drives().listCount(); }
    std::int32_t driveListIndex() const { return model_.drives().listIndex(); }
    com::HRESULT setDriveListIndex(std::int32_t value);
    com::HRESULT drive(QString* value) const;
    com::HRESULT setDrive(const QString& value);
    QString driveLatterOnly(QString& driveLatterWithLabelName) const;

    com::HRESULT folderList(std::int32_t index, QString* value) const;
    std::int32_t folderListCount() const { return model_.folders().listCount(); }
    std::int32_t folderListIndex() const { return model_.folders().listIndex(); }
    com::HRESULT setFolderListIndex(std::int32_t value);
    QString folderPath() const { return model_.folders().path(); }
    com::HRESULT setFolderPath(const QString& value);

    QString list(std::int32_t index) const { return model_.results().list(index); }
    com::HRESULT setList(std::int32_t index, const QString& value);
    std::int32_t listCount() const { return model_.results().listCount(); }
    std::int32_t listIndex() const { return model_.results().listIndex(); }
    com::HRESULT setListIndex(std::int32_t value);
    bool sorted() const { return model_.results().sorted(); }
    void clear() { model_.results().clear(); }

    QString search(QString& filename);
    com::HRESULT resetSearch(com::Variant* result);
    com::HRESULT showAbout();

    // ---- IHostedControl ----
    com::HRESULT SetClientSite(com::IControlSite* site) override;
    com::HRESULT InitNew() override;
    com::HRESULT Load(const com::PropertyBag& properties) override;
    com::HRESULT Save(com::PropertyBag& properties) override;
    com::HRESULT SetExtent(const QSize& pixels) override;
    com::HRESULT GetExtent(QSize* pixels) override;

    // The size the control keeps, in pixels.
    static QSize imageSize();

private:
    ~FerretControl() override = default;

    // Runs a component's setter and, when it took the value, tells the site.
    com::HRESULT setAndNotify(com::HRESULT set, const char* property);

    com::ServerLifetime::ObjectToken token_;
    com::ComPtr<com::IControlSite> site_;
    mutable FinderModel model_;  // reads of lazily filtered lists fill caches
};

}  // namespace kob::finder
