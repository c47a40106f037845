/*
 * A game host for storage tests that adds a text line to Log, in call order, for each
 * notification, error dialog, redraw, sound and close request. Tests can then compare the whole
 * sequence in one assertion. The dialogs always answer with fixed values, hints are always on, and
 * SavedGameStep does nothing.
 */
#pragma once

#include <string>
#include <vector>

#include "chess/rules/game_host.h"

namespace storage_test {

// Records the window requests the storage functions make, in order.
class RecordingHost : public chess::IGameHost {
public:
    std::vector<std::string> Log;

    void ShowNotification(const std::string& text) override { Log.push_back("notify " + text); }
    void MakeError(const std::string& title, const std::string& text) override
    {
        Log.push_back("error " + title + " | " + text);
    }
    int ShowPromotionDialog() override { return 1; }
    int ShowGameOverDialog(const std::string&) override { return 2; }
    void RedrawAll() override { Log.push_back("redraw"); }
    void PlaySound(const std::string& file) override { Log.push_back("sound " + file); }
    void SavedGameStep() override {}
    void CloseMainWindow() override { Log.push_back("close"); }
    bool EnableHints() const override { return true; }
};

} // namespace storage_test
