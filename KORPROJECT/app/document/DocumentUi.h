#pragma once

#include <optional>
#include <string>

class MeasDataUi;

// The dialogs the project document asks for; the program binds its own,
// tests fake them.
class DocumentUi {
public:
    virtual ~DocumentUi() = default;
    // The data transfer dialog: the storage mode chosen, nothing when cancelled.
    virtual std::optional<int> ChooseStorageMode() = 0;
    // The file dialog of "Speichern unter", preset with the path; nothing
    // when cancelled.
    virtual std::optional<std::string> ChooseSavePath(const std::string& path) = 0;
    // A project saved under a path goes to the top of the recent projects.
    virtual void AddToRecentFiles(const std::string& path) = 0;
    // The dialogs of the exports.
    virtual MeasDataUi& MeasData() = 0;
};
