#pragma once

#include "FormLayout.h"
#include "SettingsSave.h"
#include "SettingsStart.h"

#include <QDialog>
#include <array>
#include <exception>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TSpinEdit;

// Whether the program's folder can hold its settings files; when it cannot, tells the user so in
// an Error box. Nothing may then be read or written: every path would lead elsewhere.
bool ProgramFolderUsable();

// The settings dialog "Nastavení databáze", the program's main window. Creating it loads the
// settings into its controls; OK saves them and restarts the companion, Storno closes.
class TForm1 : public QDialog
{
    Q_OBJECT

public:
    // arguments: the program's command-line arguments after the program's own name.
    explicit TForm1(const std::vector<std::string>& arguments, QWidget* parent = nullptr);

    QFrame* Panel1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    TSpinEdit* SpinEdit1;
    TSpinEdit* SpinEdit2;

    void BitBtn2Click();
    void FormCreate(const std::vector<std::string>& arguments);
    void BitBtn1Click();
    // What stopped the save before it was done (running out of memory, above all); the dialog
    // then closed, and main() reports it once Qt's event loop has ended. Null when nothing did.
    std::exception_ptr SaveException() const { return saveException_; }
    // The settings as the start read them, which every save starts from.
    const TSettings& Settings() const { return settings_; }
    // This instance started the program again with an administrator's rights while it was being
    // created, and is to end without being shown.
    bool RestartedAsAdministrator() const { return restartedAsAdministrator_; }

private:
    // What OK does: the checks, the confirmation, the writes and the companion's start.
    void SaveAndRestart();

    void CreateControls();
    // Gives the controls the font of the ratio and places them so that every label fits.
    void LayOutControls(qreal devicePixelRatio);
    // How wide the texts are in the controls' current font.
    FormLayout::TextWidths MeasuredTexts() const;
    void Tell(const TNotice& notice, const TSettings& settings);
    void OfferAdministratorRights(const Notices::UnwritableFiles& unwritable);
    // The controls of the fields, in the order of Settings::kFields: an edit for a text, a spin
    // edit for a limit.
    struct FieldControl
    {
        TField field;
        QLineEdit* edit;
        TSpinEdit* spin;
    };
    std::array<FieldControl, Settings::kFields.size()> FieldControls() const;
    // What the save writes, in code page 1250; nullopt after telling the user which field cannot
    // be stored.
    std::optional<TFieldTexts> CollectFieldTexts() const;
    void TakeLimits(TFieldTexts& fields) const;

    // The companion's command line, started again after saving; empty without an argument.
    std::string RestartCommand;
    // The settings as the start read them; every save starts from them.
    TSettings settings_;
    // The password as the password box showed it, so that an untouched password is written back
    // byte for byte as it was read.
    QString loadedPasswordShown_;
    std::exception_ptr saveException_;
    bool restartedAsAdministrator_ = false;
    // This instance is the one a restart for an administrator's rights started: it never offers
    // that restart again.
    bool restartedForRights_ = false;
};
