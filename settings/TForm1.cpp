#include "TForm1.h"

#include "CodePage1250.h"
#include "CommonUtils.h"
#include "Elevation.h"
#include "FileSystem.h"
#include "FormFont.h"
#include "FormLayout.h"
#include "FormTexts.h"
#include "IniFile.h"
#include "MessagesCZ.h"
#include "PasswordFile.h"
#include "Pictures.h"
#include "PrivateProfile.h"
#include "ScaleWatcher.h"
#include "SettingsLocation.h"
#include "SettingsSave.h"
#include "SpokenText.h"
#include "TGroupBox.h"
#include "TSpinEdit.h"
#include "WriteJournal.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <algorithm>
#include <array>

using namespace SettingsForm;

namespace {

constexpr int kLimitMinimum = 65536;
constexpr int kLimitMaximum = 16777216;
// The user declined the system's prompt for an administrator's rights (ERROR_CANCELLED).
constexpr int kCancelledByUser = 1223;

// The system colours the limits are painted in: window background when they can be edited,
// inactive border when they cannot.
const QColor kWindowColor = QColor(0xFF, 0xFF, 0xFF);
const QColor kInactiveBorderColor = QColor(0xD4, 0xD0, 0xC8);

QString ToQString(const std::string& text)
{
    return QString::fromStdU16String(CodePage1250::ToUnicode(text));
}

// The form's Error boxes: OK alone and no help.
void ShowError(const std::string& text)
{
    MessagesCZ::ShowMessageForm(text, MessageKind::Error, MessageButtons::OK, 0);
}

void ShowNumber(const platform::Failure& failure)
{
    ShowError(FormTexts::Number(failure));
}

// The label's text as the user reads it, without the access key's "&" and the colon.
std::string LabelName(const QLabel* label)
{
    const QString name = label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':'));
    return CodePage1250::FromUnicode(name.toStdU16String()).bytes;
}

// Styled widgets ignore a style sheet's password character, so the password box asks its style.
class StarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A label's text starts where designed, one pixel inside the label: at a fractional ratio a
// glyph may be drawn a device pixel left of its text's start, and the label would cut it off at
// its own edge (the stem of the "M" of "Max.").
constexpr int kLabelIndent = 1;

// A label keeps its place; its width follows its text in the font of the ratio (LayOutControls).
QLabel* MakeLabel(QWidget* parent, const QString& caption, QPoint textPosition,
                  QWidget* focusControl = nullptr)
{
    auto* label = new QLabel(caption, parent);
    label->setIndent(kLabelIndent);
    label->move(textPosition - QPoint(kLabelIndent, 0));
    if (focusControl) {
        label->setBuddy(focusControl);
        // A screen reader names the control by its label, as the user knows it.
        focusControl->setAccessibleName(SpokenText::Caption(caption));
    }
    return label;
}

TSpinEdit* MakeSpinEdit(QWidget* parent)
{
    auto* spin = new TSpinEdit(parent);
    spin->setRange(kLimitMinimum, kLimitMaximum);
    spin->setSingleStep(1);
    spin->setValue(kLimitMinimum);
    return spin;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, Picture glyph)
{
    auto* button = new QPushButton(Pictures::PictureIcon(glyph), caption, parent);
    button->setIconSize(QSize(18, 18));
    return button;
}

} // namespace

bool ProgramFolderUsable()
{
    const platform::Result<std::string, TUnusableProgramFolder> folder = ProgramFolder();
    if (!folder)
        ShowError(FormTexts::UnusableProgramFolder(folder.error().spelled));
    return folder.has_value();
}

TForm1::TForm1(const std::vector<std::string>& arguments, QWidget* parent) : QDialog(parent)
{
    CreateControls();
    FormCreate(arguments);
}

void TForm1::CreateControls()
{
    setWindowTitle(QStringLiteral("Nastavení databáze"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(Pictures::PictureIcon(Picture::WarningIcon));

    // Created in tab order, so the focus runs Edit1 ... SpinEdit2, OK, Storno.
    const QString groupCaption = QStringLiteral(" Databáze: ");
    GroupBox1 = new TGroupBox(groupCaption, this);
    GroupBox1->setAccessibleName(SpokenText::Caption(groupCaption));
    Edit1 = new QLineEdit(GroupBox1);
    Edit2 = new QLineEdit(GroupBox1);
    Edit3 = new QLineEdit(GroupBox1);
    Edit3->setEchoMode(QLineEdit::Password);
    auto* passwordStyle = new StarPasswordStyle;
    passwordStyle->setParent(Edit3);
    Edit3->setStyle(passwordStyle);
    Edit4 = new QLineEdit(GroupBox1);
    const auto& fieldLabelPos = FormLayout::kFieldLabelPos;
    Label1 = MakeLabel(GroupBox1, QStringLiteral("&Host:"), fieldLabelPos[0], Edit1);
    Label2 = MakeLabel(GroupBox1, QStringLiteral("&User:"), fieldLabelPos[1], Edit2);
    Label3 = MakeLabel(GroupBox1, QStringLiteral("&Password:"), fieldLabelPos[2], Edit3);
    Label4 = MakeLabel(GroupBox1, QStringLiteral("&Name:"), fieldLabelPos[3], Edit4);

    const auto& limitLabelPos = FormLayout::kLimitLabelPos;
    SpinEdit1 = MakeSpinEdit(this);
    SpinEdit2 = MakeSpinEdit(this);
    Label5 = MakeLabel(this, QStringLiteral("M&ax. velikost segmentu souboru (B):"),
                       limitLabelPos[0], SpinEdit1);
    Label6 = MakeLabel(this, QStringLiteral("(před uu-kódováním)"), limitLabelPos[1]);
    Label7 = MakeLabel(this, QStringLiteral("Min. &velikost souboru pro zipování (B):"),
                       limitLabelPos[2], SpinEdit2);
    // The line under the first limit's label tells what the limit counts.
    SpinEdit1->setAccessibleDescription(Label6->text());

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    BitBtn1 = MakeButton(Panel1, QStringLiteral("&OK"), Picture::OkGlyph);
    BitBtn1->setDefault(true);
    BitBtn2 = MakeButton(Panel1, QStringLiteral("&Storno"), Picture::CancelGlyph);

    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    // Esc and the close box reject the dialog, which closes it as Storno does.
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    new ScaleWatcher(this, [this](qreal ratio) { LayOutControls(ratio); });
    Edit1->setFocus();
}

void TForm1::LayOutControls(qreal devicePixelRatio)
{
    // The group box's caption is bold; the controls in it keep the form's regular font.
    const QFont regular = MessagesCZ::FormFont(devicePixelRatio);
    QFont bold = regular;
    bold.setBold(true);
    setFont(regular);
    GroupBox1->setFont(bold);
    for (QWidget* inGroup : GroupBox1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        inGroup->setFont(regular);

    const FormLayout::Geometry g = FormLayout::LayOut(MeasuredTexts());
    for (QLabel* label : {Label1, Label2, Label3, Label4, Label5, Label6, Label7})
        label->adjustSize();
    GroupBox1->setGeometry(g.groupBox);
    const std::array<QLineEdit*, 4> edits = {Edit1, Edit2, Edit3, Edit4};
    for (std::size_t i = 0; i < edits.size(); ++i)
        edits[i]->setGeometry(g.edits[i]);
    SpinEdit1->setGeometry(g.spinEdits[0]);
    SpinEdit2->setGeometry(g.spinEdits[1]);
    Panel1->setGeometry(g.panel);
    BitBtn1->setGeometry(g.buttons[0]);
    BitBtn2->setGeometry(g.buttons[1]);
    setFixedSize(g.clientSize);
}

FormLayout::TextWidths TForm1::MeasuredTexts() const
{
    const auto widest = [](std::initializer_list<const QLabel*> labels) {
        int width = 0;
        for (const QLabel* label : labels)
            width = std::max(width, label->sizeHint().width() - label->indent());
        return width;
    };
    return {widest({Label1, Label2, Label3, Label4}), widest({Label5, Label6, Label7}),
            SpinEdit1->sizeHint().width()};
}

void TForm1::FormCreate(const std::vector<std::string>& arguments)
{
    using namespace SettingsKeys;
    RestartCommand = arguments.empty() ? std::string() : arguments.front();

    // Before anything is read: a save that was killed half-way is undone first.
    if (const std::vector<std::string> putBack = platform::RecoverInterruptedWrites();
        !putBack.empty())
        ShowError(FormTexts::FilesPutBack(putBack));
    LoadSettingsLocation();
    const std::vector<TSaveRefusal> aliased = AliasedFiles();
    TellProblemsWithTheFiles(aliased);

    const std::string section = DatabaseSection();
    const IniFile databaseIni(SettingsLocation.DatabaseIniPath,
                              RefusalOf(SettingsLocation.DatabaseIniPath));
    Edit1->setText(ToQString(databaseIni.ReadText(section, kHost, "")));
    Edit2->setText(ToQString(databaseIni.ReadText(section, kUser, "")));

    loadedPassword_ = ReadPassword(aliased);
    Edit3->setText(ToQString(loadedPassword_));
    loadedPasswordShown_ = Edit3->text();
    // A key from the file only outlives the read together with a password.
    if (Edit3->text().isEmpty())
        PasswordKey = DefaultPasswordKey;

    Edit4->setText(ToQString(databaseIni.ReadText(section, kDatabase, "")));

    const bool limitsEnabled = SettingsLocation.LimitsEnabled;
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label5, Label6, Label7, SpinEdit1, SpinEdit2})
        control->setEnabled(limitsEnabled);
    if (limitsEnabled) {
        SpinEdit1->SetBackgroundColor(kWindowColor);
        SpinEdit2->SetBackgroundColor(kWindowColor);
        SpinEdit1->setValue(databaseIni.ReadInteger(section, kMaxSegmentSQL, kLimitMinimum));
        SpinEdit2->setValue(databaseIni.ReadInteger(section, kMinZip, kLimitMinimum));
    } else {
        SpinEdit1->SetBackgroundColor(kInactiveBorderColor);
        SpinEdit2->SetBackgroundColor(kInactiveBorderColor);
    }
}

// Told before the dialog opens: why fields are empty, why a save would be refused, and which
// copies of the files older programs may read instead.
void TForm1::TellProblemsWithTheFiles(const std::vector<TSaveRefusal>& aliased)
{
    for (const TRefusedFile& file : SettingsLocation.RefusedFiles)
        ShowError(FormTexts::RefusedFile(file));
    for (const TSaveRefusal& pair : aliased)
        ShowError(FormTexts::AliasedFiles(pair));
    for (const TVirtualStoreCopy& copy : VirtualStoreCopies())
        MessagesCZ::ShowMessageForm(FormTexts::VirtualStoreCopy(copy.Path, copy.Copy),
                                    MessageKind::Warning, MessageButtons::OK, 0);
    if (const std::vector<TSaveRefusal> unwritable = UnwritableFiles(); !unwritable.empty())
        OfferAdministratorRights(unwritable);
}

// Files only an administrator may change (Program Files): where the system can ask for an
// administrator's rights, the program offers to start again with them.
void TForm1::OfferAdministratorRights(const std::vector<TSaveRefusal>& unwritable)
{
    const platform::Result<platform::Elevation> elevation = platform::ProcessElevation();
    if (!elevation || !elevation->offerable) {
        ShowError(FormTexts::UnwritableFiles(unwritable, false));
        return;
    }
    if (MessagesCZ::AskForAdministratorRights(FormTexts::UnwritableFiles(unwritable, true)) !=
        ModalResult::Yes)
        return;
    const platform::Result<> restarted = platform::RestartElevated(0);
    // Declined at the system's own prompt: the dialog opens as it would have.
    if (!restarted && restarted.error().Number() != kCancelledByUser)
        ShowNumber(restarted.error());
    restartedAsAdministrator_ = restarted.has_value();
}

// The password the file holds; its failures are told by their number alone. A file refused when
// the settings were loaded, or one that is another settings file too, has been told of already
// and is not read.
std::string TForm1::ReadPassword(const std::vector<TSaveRefusal>& aliased) const
{
    const std::string& path = SettingsLocation.PasswordFilePath;
    if (RefusalOf(path) || std::any_of(aliased.begin(), aliased.end(), [&](const TSaveRefusal& a) {
            return a.path == path || a.other == path;
        }))
        return {};
    const platform::Result<PasswordFileFormat::Decoded> read = ReadPasswordFile(path);
    if (!read) {
        ShowNumber(read.error());
        return {};
    }
    if (!read->complete)
        ShowNumber(platform::Failure::EndOfFile());
    return read->password;
}

void TForm1::BitBtn2Click()
{
    close();
}

void TForm1::TakeLimits(TFieldTexts& fields) const
{
    fields.maxSegment = SpinEdit1->ShownValue();
    fields.minZip = SpinEdit2->ShownValue();
}

std::optional<TFieldTexts> TForm1::CollectFieldTexts() const
{
    // Each field with the name the user knows it by; an INI value must also keep to one line.
    const struct
    {
        QLineEdit* edit;
        QLabel* label;
        bool iniValue;
        std::string TFieldTexts::*text;
    } fields[] = {
        {Edit1, Label1, true, &TFieldTexts::host},
        {Edit2, Label2, true, &TFieldTexts::user},
        {Edit3, Label3, false, &TFieldTexts::password},
        {Edit4, Label4, true, &TFieldTexts::database},
    };
    TFieldTexts texts;
    for (const auto& field : fields) {
        CodePage1250::Encoded encoded =
            CodePage1250::FromUnicode(field.edit->text().toStdU16String());
        if (!encoded.ok() || (field.iniValue && !PrivateProfile::IsWritableValue(encoded.bytes))) {
            ShowError(FormTexts::UnstorableField(LabelName(field.label)));
            return std::nullopt;
        }
        // The companion would read back only the first part of a longer value.
        if (field.iniValue && encoded.bytes.size() > PrivateProfile::kMaxValueLength) {
            ShowError(
                FormTexts::TooLongField(LabelName(field.label), PrivateProfile::kMaxValueLength));
            return std::nullopt;
        }
        texts.*field.text = std::move(encoded.bytes);
    }
    if (Edit3->text() == loadedPasswordShown_)
        texts.password = loadedPassword_;
    TakeLimits(texts);
    return texts;
}

void TForm1::BitBtn1Click()
{
    // No exception may unwind through Qt's delivery of the click: one that stops the save closes
    // the dialog, and main() reports it.
    try {
        SaveAndRestart();
    } catch (...) {
        saveException_ = std::current_exception();
        close();
    }
}

void TForm1::SaveAndRestart()
{
    // Only spaces count as blanks; a name of characters the code page cannot hold is not blank,
    // and is refused as such below.
    if (Edit4->text().remove(QLatin1Char(' ')).isEmpty()) {
        ShowError(FormTexts::BlankName());
        return;
    }
    std::optional<TFieldTexts> fields = CollectFieldTexts();
    if (!fields)
        return;
    // What would refuse the save is told before the user is asked to confirm it.
    if (platform::Result<void, TSaveRefusal> checked = CheckSave(*fields); !checked) {
        ShowError(FormTexts::SaveRefused(checked.error()));
        return;
    }
    if (MessagesCZ::ShowMessageForm(FormTexts::Confirmation(), MessageKind::Warning,
                                    MessageButtons::Yes | MessageButtons::No,
                                    0) != ModalResult::Yes)
        return;
    // Taken again: the confirmation took the focus, and a limit typed with separators reads as
    // the number the spin edit made of it.
    TakeLimits(*fields);
    const platform::Result<std::vector<TWriteFailure>, TSaveRefusal> written =
        SaveSettings(*fields);
    if (!written) {
        // Nothing was written: the dialog stays open for another try.
        ShowError(FormTexts::SaveRefused(written.error()));
        return;
    }
    for (const TWriteFailure& failure : *written) {
        // The password file tells its number first, then which file it was.
        if (!failure.passwordFile)
            ShowError(FormTexts::WriteFailure(failure.path));
        ShowNumber(failure.failure);
        if (failure.passwordFile)
            ShowError(FormTexts::WriteFailure(failure.path));
    }
    if (written->empty())
        MessagesCZ::ShowMessageForm(FormTexts::Success(), MessageKind::Information,
                                    MessageButtons::OK, 0);

    close();
    // The companion is started after a reported failure too: it must run again either way.
    if (!RestartCommand.empty())
        CommonUtils::RunDetached(RestartCommand);
}
