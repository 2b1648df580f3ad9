/*
 * Binds the _Ferret dispatch members to FerretControl's accessors through one dispatcher shared by
 * every control, and implements the hosting side. A write goes through its component's setter and
 * then setAndNotify, which passes a success on to the site given by SetClientSite. Indexed reads
 * go through entry, which turns an index the component rejects into kInvalidPropertyArrayIndex.
 * Saved properties pass straight between the model and the bag, and the extent stays at
 * imageSize() whatever the host asks.
 */
#include "ferret_control.h"

#include <memory>

#include "about_box.h"
#include "errors.h"
#include "ferret_identity.h"
#include "ferret_type_library.h"
#include "recursive_search.h"
#include "saved_properties.h"

namespace kob::finder {
namespace {

namespace id = ferret::dispid;
using com::HRESULT;

// Built on the first call and shared by every control afterwards. As a function-local static, its
// initialisation runs once even when several threads call at the same time. Each member is bound
// to its dispatch identifier from ferret_identity.h. A setter is given exactly for the members the
// type library declares writable.
std::shared_ptr<const com::Dispatcher<FerretControl>> dispatcher() {
    static const std::shared_ptr<const com::Dispatcher<FerretControl>> bound = [] {
        using C = FerretControl;
        auto made = std::make_shared<com::Dispatcher<C>>(
            std::make_shared<const com::TypeLibrary>(makeFerretTypeLibrary()), ferret::kInterface);
        made->property(id::kSearchFlag, &C::searchFlag, &C::setSearchFlag)
            .property(id::kSearchingInDir, &C::searchingInDir, &C::setSearchingInDir)
            .property(id::kFilename, &C::filename, &C::setFilename)
            .property(id::kFileList, &C::fileList)
            .property(id::kFileListCount, &C::fileListCount)
            .property(id::kFileListIndex, &C::fileListIndex, &C::setFileListIndex)
            .property(id::kFilePath, &C::filePath, &C::setFilePath)
            .property(id::kFilePattern, &C::filePattern, &C::setFilePattern)
            .property(id::kDriveList, &C::driveList)
            .property(id::kFolderList, &C::folderList)
            .property(id::kFolderListCount, &C::folderListCount)
            .property(id::kFolderListIndex, &C::folderListIndex, &C::setFolderListIndex)
            .property(id::kFolderPath, &C::folderPath, &C::setFolderPath)
            .property(id::kList, &C::list, &C::setList)
            .property(id::kListCount, &C::listCount)
            .property(id::kListIndex, &C::listIndex, &C::setListIndex)
            .property(id::kSorted, &C::sorted)
            .method(id::kClear, &C::clear)
            .property(id::kDriveListCount, &C::driveListCount)
            .property(id::kDriveListIndex, &C::driveListIndex, &C::setDriveListIndex)
            .method(id::kSearch, &C::search)
            .method(id::kResetSearch, &C::resetSearch)
            .property(id::kDrive, &C::drive, &C::setDrive)
            .method(id::kDriveLatterOnly, &C::driveLatterOnly)
            .method(id::kShowAbout, &C::showAbout);
        // Each of the five codes in errors.h gets a description under the source "Ferret". No
        // description is registered here for any other failure code.
        made->setErrorSource(QStringLiteral("Ferret"));
        made->setErrorDescription(kDeviceUnavailable, QStringLiteral("Device unavailable"));
        made->setErrorDescription(kPathNotFound, QStringLiteral("Path not found"));
        made->setErrorDescription(kInvalidPropertyValue, QStringLiteral("Invalid property value"));
        made->setErrorDescription(kInvalidPropertyArrayIndex,
                                  QStringLiteral("Invalid property array index"));
        made->setErrorDescription(kOutOfMemory, QStringLiteral("Out of memory"));
        return made;
    }();
    return bound;
}

// Turns a component's optional entry into a dispatch result. An index outside the list leaves
// *value untouched and fails with kInvalidPropertyArrayIndex; index writes report
// kInvalidPropertyValue instead.
HRESULT entry(const std::optional<QString>& found, QString* value) {
    if (!found) {
        return kInvalidPropertyArrayIndex;
    }
    *value = *found;
    return com::S_OK;
}

}  // namespace

// Holds a token of the server lifetime that DllCanUnloadNow consults, for as long as the control
// exists.
FerretControl::FerretControl(com::ServerLifetime& lifetime)
    : DispatchObject(dispatcher()), token_(lifetime) {}

// IHostedControl is answered here. Any other identifier, and a null out pointer, go to
// DispatchObject's QueryInterface.
HRESULT FerretControl::QueryInterface(const com::IID& iid, void** object) {
    if (object != nullptr && iid == com::IID_IHostedControl) {
        *object = static_cast<com::IHostedControl*>(this);
        AddRef();
        return com::S_OK;
    }
    return DispatchObject::QueryInterface(iid, object);
}

// A failed set is returned unchanged and the site hears nothing. Without a site, a successful
// write returns S_OK. With a site, the site's answer becomes the call's result, so a refusing site
// fails a write whose value has already changed.
HRESULT FerretControl::setAndNotify(HRESULT set, const char* property) {
    if (com::FAILED(set)) {
        return set;
    }
    return site_ ? site_->OnPropertyChanged(QString::fromUtf8(property)) : com::S_OK;
}

// Selects the first listed name equal to value, ignoring case, or clears the selection. It never
// fails, so the site is told every time.
HRESULT FerretControl::setFilename(const QString& value) {
    model_.files().setFileName(value);
    return setAndNotify(com::S_OK, "FileName");
}

HRESULT FerretControl::fileList(std::int32_t index, QString* value) const {
    return entry(model_.files().list(index), value);
}

HRESULT FerretControl::setFileListIndex(std::int32_t value) {
    return setAndNotify(model_.files().setListIndex(value), "FileListIndex");
}

HRESULT FerretControl::setFilePath(const QString& value) {
    return setAndNotify(model_.files().setPath(value), "FilePath");
}

HRESULT FerretControl::setFilePattern(const QString& value) {
    return setAndNotify(model_.files().setPattern(value), "FilePattern");
}

HRESULT FerretControl::driveList(std::int32_t index, QString* value) const {
    return entry(model_.drives().list(index), value);
}

HRESULT FerretControl::setDriveListIndex(std::int32_t value) {
    return setAndNotify(model_.drives().setListIndex(value), "DriveListIndex");
}

// Fills *value with the selected entry. Fails with kDeviceUnavailable when the drive table is
// empty.
HRESULT FerretControl::drive(QString* value) const {
    return model_.drives().drive(*value);
}

HRESULT FerretControl::setDrive(const QString& value) {
    // Reports nothing: an unknown drive, or a site that fails, ends the write quietly.
    setAndNotify(model_.drives().setDrive(value), "Drive");
    return com::S_OK;
}

QString FerretControl::driveLatterOnly(QString& driveLatterWithLabelName) const {
    return FinderModel::driveLatterOnly(driveLatterWithLabelName);
}

HRESULT FerretControl::folderList(std::int32_t index, QString* value) const {
    return entry(model_.folders().list(index), value);
}

HRESULT FerretControl::setFolderListIndex(std::int32_t value) {
    return setAndNotify(model_.folders().setListIndex(value), "FolderListIndex");
}

HRESULT FerretControl::setFolderPath(const QString& value) {
    return setAndNotify(model_.folders().setPath(value), "FolderPath");
}

// Nothing is refused here, whatever the index, so the site is told in every case.
HRESULT FerretControl::setList(std::int32_t index, const QString& value) {
    model_.results().setList(index, value);
    return setAndNotify(com::S_OK, "List");
}

HRESULT FerretControl::setListIndex(std::int32_t value) {
    return setAndNotify(model_.results().setListIndex(value), "ListIndex");
}

QString FerretControl::search(QString& filename) {
    // The host may release the control during the walk's yields: stay alive until it ends.
    const com::ComPtr<FerretControl> alive = [this] {
        // The AddRef comes before adopt, which takes over that reference. Releasing alive when
        // search returns balances it.
        AddRef();
        return com::ComPtr<FerretControl>::adopt(this);
    }();
    return finder::search(model_, filename);
}

// *result is reset to an empty variant before the reset runs, whatever resetSearch then returns.
HRESULT FerretControl::resetSearch(com::Variant* result) {
    *result = com::Variant();
    return finder::resetSearch(model_);
}

HRESULT FerretControl::showAbout() {
    return showAboutBox();
}

// The new site gets an AddRef before adopt takes over that reference. A null site leaves site_
// empty, so setAndNotify then tells no one.
HRESULT FerretControl::SetClientSite(com::IControlSite* site) {
    if (site != nullptr) {
        site->AddRef();
    }
    site_ = com::ComPtr<com::IControlSite>::adopt(site);
    return com::S_OK;
}

HRESULT FerretControl::InitNew() {
    return com::S_OK;  // the components start where they are created
}

HRESULT FerretControl::Load(const com::PropertyBag& properties) {
    return loadProperties(model_, properties);
}

HRESULT FerretControl::Save(com::PropertyBag& properties) {
    return saveProperties(model_, properties);
}

// Integer division gives 345 / 15 = 23 and 360 / 15 = 24, so the control is 23 x 24 pixels.
QSize FerretControl::imageSize() {
    return {ferret::kWidthTwips / ferret::kTwipsPerPixel,
            ferret::kHeightTwips / ferret::kTwipsPerPixel};
}

// A negative width or height fails. Any other size is not taken: S_FALSE tells the host the
// control keeps 23 x 24, and S_OK comes only when exactly that size was asked for.
HRESULT FerretControl::SetExtent(const QSize& pixels) {
    if (pixels.width() < 0 || pixels.height() < 0) {
        return com::E_INVALIDARG;
    }
    return pixels == imageSize() ? com::S_OK : com::S_FALSE;
}

// Always reports imageSize(), whatever SetExtent was given.
HRESULT FerretControl::GetExtent(QSize* pixels) {
    if (pixels == nullptr) {
        return com::E_POINTER;
    }
    *pixels = imageSize();
    return com::S_OK;
}

}  // namespace kob::finder
