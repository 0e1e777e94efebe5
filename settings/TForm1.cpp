#include "TForm1.h"

#include "CodePage1250.h"
#include "CommonUtils.h"
#include "ErrorBox.h"
#include "FileSystem.h"
#include "FormFont.h"
#include "FormLayout.h"
#include "IniFile.h"
#include "MessagesCZ.h"
#include "PasswordFile.h"
#include "Pictures.h"
#include "PrivateProfile.h"
#include "SaveLock.h"
#include "ScaleWatcher.h"
#include "SettingsLocation.h"
#include "SpokenText.h"
#include "TGroupBox.h"
#include "TSpinEdit.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <algorithm>
#include <array>

namespace {

constexpr int kLimitMinimum = 65536;
constexpr int kLimitMaximum = 16777216;

// The system colours the limits are painted in: window background when they can be edited,
// inactive border when they cannot.
const QColor kWindowColor = QColor(0xFF, 0xFF, 0xFF);
const QColor kInactiveBorderColor = QColor(0xD4, 0xD0, 0xC8);

QString ToQString(const std::string& text)
{
    return QString::fromStdU16String(CodePage1250::ToUnicode(text));
}

std::string Czech(std::u16string_view text)
{
    return CodePage1250::FromUnicode(text).bytes;
}

// The messages of the save, in the code page the message box takes.
const std::u16string_view kBlankNameMessage = u"Nebyl zadán název databáze...";
const std::u16string_view kConfirmationMessage =
    u"Provedené změny jsou nevratné !!!\r\rJejich nesprávné zadání může způsobit nefunkčnost "
    u"celého programu !\r\rChcet přesto pokračovat ?";
const std::u16string_view kWriteFailureMessage =
    u"Provedené změny se nepodařilo zapsat...\r\rChyba při zápisu do souboru \"";
const std::u16string_view kWriteFailureEnd = u"\"...";
const std::u16string_view kSuccessMessage = u"Provedené změny byly úspěšně zapsány...";
const std::u16string_view kUnstorableFieldMessage = u"Pole „";
const std::u16string_view kUnstorableFieldEnd = u"“ obsahuje znaky, které nelze uložit.";
const std::u16string_view kTooLongFieldEnd = u"“ je příliš dlouhé: uložit lze nejvýše ";
const std::u16string_view kTooLongFieldUnit = u" znaků.";
const std::u16string_view kSaveBusyMessage =
    u"Provedené změny se nepodařilo zapsat...\r\rSoubory nastavení právě zapisuje jiný program. "
    u"Zkuste to prosím znovu.";
const std::u16string_view kRefusedFileMessage = u"Soubor \"";
const std::u16string_view kRefusedFileEnd = u"\" nelze načíst...\r\r";
const std::u16string_view kNotARegularFile = u"Nejde o obyčejný soubor.";
const std::u16string_view kTooLarge = u"Soubor je větší než ";
const std::u16string_view kTooLargeUnit = u" MB.";
const std::u16string_view kRefusedFileConsequence =
    u"\r\rMísto jeho obsahu se použijí výchozí hodnoty a při uložení se do něj nic nezapíše.";

const std::u16string_view kProgramFolderMessage = u"Program nelze spustit ze složky\r\r";
const std::u16string_view kProgramFolderEnd =
    u"\r\rNázev složky nebo programu obsahuje znaky, které nelze zapsat v kódové stránce 1250, "
    u"a program by v ní nenašel své soubory nastavení. Přesuňte jej do složky s jiným názvem.";
const std::u16string_view kUnknownProgramFolderMessage =
    u"Nelze zjistit, ve které složce program leží, a tedy ani kde jsou jeho soubory nastavení.";

// A UTF-8 text in the code page the message box shows, with '?' for each character the code page
// cannot hold and for each byte that is no UTF-8.
std::string AsFarAsShown(const std::string& utf8)
{
    const std::u16string text =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool pair = QChar::isHighSurrogate(text[i]) && i + 1 < text.size();
        const CodePage1250::Encoded encoded =
            CodePage1250::FromUnicode(std::u16string_view(text).substr(i, pair ? 2 : 1));
        shown += encoded.ok() && text[i] != u'\uFFFD' ? encoded.bytes : "?";
        i += pair ? 1 : 0;
    }
    return shown;
}

void ShowWriteFailure(const std::string& path)
{
    ShowError(Czech(kWriteFailureMessage) + path + Czech(kWriteFailureEnd));
}

// Told before the dialog opens, so that the user knows why the fields are empty.
void ShowRefusedFile(const TRefusedFile& file)
{
    const std::string reason = file.Refusal.Why() == platform::Failure::Reason::TooLarge
                                   ? Czech(kTooLarge) +
                                         CommonUtils::IntToText(static_cast<std::int32_t>(
                                             platform::kMaxSettingsFileSize >> 20)) +
                                         Czech(kTooLargeUnit)
                                   : Czech(kNotARegularFile);
    ShowError(Czech(kRefusedFileMessage) + file.Path + Czech(kRefusedFileEnd) + reason +
              Czech(kRefusedFileConsequence));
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
    const std::optional<std::string> folder = UnusableProgramFolder();
    if (!folder)
        return true;
    if (folder->empty())
        ShowError(Czech(kUnknownProgramFolderMessage));
    else
        ShowError(Czech(kProgramFolderMessage) + AsFarAsShown(*folder) + Czech(kProgramFolderEnd));
    return false;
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

    LoadSettingsLocation();
    for (const TRefusedFile& file : SettingsLocation.RefusedFiles)
        ShowRefusedFile(file);
    const std::string section = SectionPrefix() + SettingsLocation.SectionName;
    const IniFile databaseIni(SettingsLocation.DatabaseIniPath,
                              RefusalOf(SettingsLocation.DatabaseIniPath));
    Edit1->setText(ToQString(databaseIni.ReadText(section, kHost, "")));
    Edit2->setText(ToQString(databaseIni.ReadText(section, kUser, "")));

    loadedPassword_ = ReadPasswordFile(SettingsLocation.PasswordFilePath);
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

void TForm1::BitBtn2Click()
{
    close();
}

struct TForm1::FieldTexts
{
    std::string host;
    std::string user;
    std::string password;
    std::string database;
};

std::optional<TForm1::FieldTexts> TForm1::CollectFieldTexts() const
{
    // Each field with the name the user knows it by; an INI value must also keep to one line.
    const struct
    {
        QLineEdit* edit;
        QLabel* label;
        bool iniValue;
        std::string FieldTexts::*text;
    } fields[] = {
        {Edit1, Label1, true, &FieldTexts::host},
        {Edit2, Label2, true, &FieldTexts::user},
        {Edit3, Label3, false, &FieldTexts::password},
        {Edit4, Label4, true, &FieldTexts::database},
    };
    FieldTexts texts;
    for (const auto& field : fields) {
        CodePage1250::Encoded encoded =
            CodePage1250::FromUnicode(field.edit->text().toStdU16String());
        const bool breaksLine = field.iniValue && !PrivateProfile::IsWritableValue(encoded.bytes);
        // The companion would read back only the first part of a longer value.
        const bool tooLong =
            field.iniValue && encoded.bytes.size() > PrivateProfile::kMaxValueLength;
        if (!encoded.ok() || breaksLine || tooLong) {
            const QString name =
                field.label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':'));
            const std::string end = encoded.ok() && !breaksLine
                                        ? Czech(kTooLongFieldEnd) +
                                              CommonUtils::IntToText(static_cast<std::int32_t>(
                                                  PrivateProfile::kMaxValueLength)) +
                                              Czech(kTooLongFieldUnit)
                                        : Czech(kUnstorableFieldEnd);
            ShowError(Czech(kUnstorableFieldMessage) + Czech(name.toStdU16String()) + end);
            return std::nullopt;
        }
        texts.*field.text = std::move(encoded.bytes);
    }
    if (Edit3->text() == loadedPasswordShown_)
        texts.password = loadedPassword_;
    return texts;
}

bool TForm1::WriteSettings(const FieldTexts& fields)
{
    using namespace SettingsKeys;
    bool allWritten = true;
    // The file being written, for the message when a write is refused.
    std::string writing = SettingsLocation.ProgramIniPath;
    try {
        SaveSettingsLocation();

        writing = SettingsLocation.DatabaseIniPath;
        const std::string section = SectionPrefix() + SettingsLocation.SectionName;
        IniFile databaseIni(SettingsLocation.DatabaseIniPath,
                            RefusalOf(SettingsLocation.DatabaseIniPath));
        databaseIni.WriteText(section, kHost, fields.host);
        databaseIni.WriteText(section, kUser, fields.user);
        if (!WritePasswordFile(SettingsLocation.PasswordFilePath, PasswordKey, fields.password)) {
            ShowWriteFailure(SettingsLocation.PasswordFilePath);
            allWritten = false;
        }
        databaseIni.WriteText(section, kDatabase, fields.database);
        if (SettingsLocation.LimitsEnabled) {
            databaseIni.WriteInteger(section, kMaxSegmentSQL, SpinEdit1->ShownValue());
            databaseIni.WriteInteger(section, kMinZip, SpinEdit2->ShownValue());
        }
    } catch (const IniWriteError& error) {
        ShowWriteFailure(error.Path());
        // The system's reason, as the password file reports its own; none for a refused text.
        if (error.Failure())
            ShowErrorNumber(error.Failure()->Number());
        allWritten = false;
    } catch (const std::exception&) {
        ShowWriteFailure(writing);
        allWritten = false;
    }
    return allWritten;
}

void TForm1::BitBtn1Click()
{
    if (CommonUtils::SameIgnoringBlanks(Czech(Edit4->text().toStdU16String()), "")) {
        ShowError(Czech(kBlankNameMessage));
        return;
    }
    const std::optional<FieldTexts> fields = CollectFieldTexts();
    if (!fields)
        return;
    if (MessagesCZ::ShowMessageForm(Czech(kConfirmationMessage), MessageKind::Warning,
                                    MessageButtons::Yes | MessageButtons::No,
                                    0) != ModalResult::Yes)
        return;

    std::unique_ptr<platform::FileLock> saveLock;
    if (TakeSaveLock(saveLock)) {
        // Nothing was written: the dialog stays open for another try.
        ShowError(Czech(kSaveBusyMessage));
        return;
    }
    const bool allWritten = WriteSettings(*fields);
    saveLock.reset();
    if (allWritten)
        MessagesCZ::ShowMessageForm(Czech(kSuccessMessage), MessageKind::Information,
                                    MessageButtons::OK, 0);

    close();
    // The companion is started after a reported failure too: it must run again either way.
    if (!RestartCommand.empty())
        CommonUtils::RunDetached(RestartCommand);
}
