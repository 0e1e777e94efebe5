#include "TForm1.h"

#include "Captions.h"
#include "CodePage1250.h"
#include "CommonUtils.h"
#include "Elevation.h"
#include "FieldRules.h"
#include "FormFont.h"
#include "FormLayout.h"
#include "FormTexts.h"
#include "MessagesCZ.h"
#include "Pictures.h"
#include "ScaleWatcher.h"
#include "SettingsSave.h"
#include "SettingsStart.h"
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
#include <utility>

using namespace Settings;

namespace {

// The system colours the limits are painted in: window background when they can be edited,
// inactive border when they cannot.
const QColor kWindowColor = QColor(0xFF, 0xFF, 0xFF);
const QColor kInactiveBorderColor = QColor(0xD4, 0xD0, 0xC8);

QString ToQString(const std::string& text)
{
    return QString::fromStdU16String(CodePage1250::ToUnicode(text));
}

QString Caption(const char* utf8)
{
    return QString::fromUtf8(utf8);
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
    spin->setRange(kLimitRange.minimum, kLimitRange.maximum);
    spin->setSingleStep(1);
    spin->setValue(kLimitRange.minimum);
    return spin;
}

QString Label(TField field)
{
    return Caption(Captions::FieldLabel(field));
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
    const base::Result<TProgram, TUnusableProgramFolder> program = ThisProgram();
    if (!program)
        MessagesCZ::ShowMessage(FormTexts::UnusableProgramFolder(program.error().spelled));
    return program.has_value();
}

TForm1::TForm1(const std::vector<std::string>& arguments, QWidget* parent) : QDialog(parent)
{
    CreateControls();
    FormCreate(arguments);
}

void TForm1::CreateControls()
{
    setWindowTitle(Caption(Captions::kFormTitle));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(Pictures::PictureIcon(Picture::WarningIcon));

    // Created in tab order, so the focus runs Edit1 ... SpinEdit2, OK, Storno.
    const QString groupCaption = Caption(Captions::kDatabaseGroup);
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
    Label1 = MakeLabel(GroupBox1, Label(TField::Host), fieldLabelPos[0], Edit1);
    Label2 = MakeLabel(GroupBox1, Label(TField::User), fieldLabelPos[1], Edit2);
    Label3 = MakeLabel(GroupBox1, Label(TField::Password), fieldLabelPos[2], Edit3);
    Label4 = MakeLabel(GroupBox1, Label(TField::Database), fieldLabelPos[3], Edit4);

    const auto& limitLabelPos = FormLayout::kLimitLabelPos;
    SpinEdit1 = MakeSpinEdit(this);
    SpinEdit2 = MakeSpinEdit(this);
    Label5 = MakeLabel(this, Label(TField::MaxSegment), limitLabelPos[0], SpinEdit1);
    Label6 = MakeLabel(this, Caption(Captions::kBeforeUuEncoding), limitLabelPos[1]);
    Label7 = MakeLabel(this, Label(TField::MinZip), limitLabelPos[2], SpinEdit2);
    // The line under the first limit's label tells what the limit counts.
    SpinEdit1->setAccessibleDescription(Label6->text());

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    BitBtn1 = MakeButton(Panel1, Caption(Captions::kOk), Picture::OkGlyph);
    BitBtn1->setDefault(true);
    BitBtn2 = MakeButton(Panel1, Caption(Captions::kCancel), Picture::CancelGlyph);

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

std::array<TForm1::FieldControl, kFields.size()> TForm1::FieldControls() const
{
    return {{{TField::Host, Edit1, nullptr},
             {TField::User, Edit2, nullptr},
             {TField::Password, Edit3, nullptr},
             {TField::Database, Edit4, nullptr},
             {TField::MaxSegment, nullptr, SpinEdit1},
             {TField::MinZip, nullptr, SpinEdit2}}};
}

void TForm1::FormCreate(const std::vector<std::string>& arguments)
{
    RestartCommand = arguments.empty() ? std::string() : arguments.front();
    restartedForRights_ = platform::RestartedForRights(arguments);

    // The program's folder was found usable before the form was created.
    TStartup startup = StartSettings(*ThisProgram(), restartedForRights_);
    for (const TNotice& notice : startup.Notices)
        Tell(notice, startup.Settings);
    // Moved, not copied: a large database INI file is held once.
    settings_ = std::move(startup.Settings);

    // A password file that could not be read whole tells its number; the box shows what could be
    // decoded.
    if (!settings_.Password.complete)
        MessagesCZ::ShowMessage(FormTexts::ErrorNumber(base::Failure::EndOfFile()));
    const TFieldTexts& values = settings_.Values;
    const bool limitsEnabled = settings_.Location.LimitsEnabled;
    for (const FieldControl& control : FieldControls()) {
        const TFieldSpec& field = FieldSpec(control.field);
        if (control.edit)
            control.edit->setText(ToQString(values.*field.text));
        else if (limitsEnabled)
            control.spin->setValue(field.range.Clamped(values.*field.number));
    }
    loadedPasswordShown_ = Edit3->text();

    for (QWidget* control :
         std::initializer_list<QWidget*>{Label5, Label6, Label7, SpinEdit1, SpinEdit2})
        control->setEnabled(limitsEnabled);
    for (TSpinEdit* spin : {SpinEdit1, SpinEdit2})
        spin->SetBackgroundColor(limitsEnabled ? kWindowColor : kInactiveBorderColor);
}

// A notice of the start or of a save in a box of its own.
void TForm1::Tell(const TNotice& notice, const TSettings& settings)
{
    const auto* unwritable = std::get_if<Notices::UnwritableFiles>(&notice.what);
    if (unwritable && unwritable->restartOfferable)
        OfferAdministratorRights(*unwritable);
    else
        MessagesCZ::ShowMessage(FormTexts::Told(notice, settings));
}

// Files only an administrator may change (Program Files), where the system can ask for an
// administrator's rights: the program offers to start again with them.
void TForm1::OfferAdministratorRights(const Notices::UnwritableFiles& unwritable)
{
    if (MessagesCZ::AskForAdministratorRights(FormTexts::RightsOffer(unwritable).text.Box()) !=
        ModalResult::Yes)
        return;
    const base::Result<> restarted = RestartAsAdministrator();
    // Declined at the system's own prompt: the dialog opens as it would have.
    if (!restarted && restarted.error().Why() != base::Failure::Reason::Cancelled)
        MessagesCZ::ShowMessage(FormTexts::AdministratorRestartFailed(restarted.error()));
    restartedAsAdministrator_ = restarted.has_value();
}

void TForm1::BitBtn2Click()
{
    close();
}

void TForm1::TakeLimits(TFieldTexts& fields) const
{
    for (const FieldControl& control : FieldControls())
        if (control.spin)
            fields.*FieldSpec(control.field).number = control.spin->ShownValue();
}

std::optional<TFieldTexts> TForm1::CollectFieldTexts() const
{
    TFieldTexts texts;
    std::vector<TField> unencodable;
    for (const FieldControl& control : FieldControls()) {
        if (!control.edit)
            continue;
        CodePage1250::Encoded encoded =
            CodePage1250::FromUnicode(control.edit->text().toStdU16String());
        if (!encoded.ok())
            unencodable.push_back(control.field);
        texts.*FieldSpec(control.field).text = std::move(encoded.bytes);
    }
    if (Edit3->text() == loadedPasswordShown_)
        texts.password = settings_.Values.password;
    TakeLimits(texts);
    if (base::Result<void, TFieldRefusal> checked = CheckFields(texts, unencodable); !checked) {
        MessagesCZ::ShowMessage(FormTexts::FieldRefused(checked.error(), settings_));
        return std::nullopt;
    }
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
    std::optional<TFieldTexts> fields = CollectFieldTexts();
    if (!fields)
        return;
    // What would refuse the save is told before the user is asked to confirm it.
    if (base::Result<void, TSaveRefusal> checked = CheckSave(settings_, *fields); !checked) {
        MessagesCZ::ShowMessage(FormTexts::SaveRefused(checked.error(), settings_));
        return;
    }
    if (MessagesCZ::ShowMessage(FormTexts::Confirmation(),
                                MessageButtons::Yes | MessageButtons::No) != ModalResult::Yes)
        return;
    // Taken again: the confirmation took the focus, and a limit typed with separators reads as
    // the number the spin edit made of it.
    TakeLimits(*fields);
    const base::Result<TSaveReport, TSaveProblem> saved =
        SaveSettings(settings_, *fields, [](const std::vector<TConflict>& conflicts) {
            switch (MessagesCZ::ShowMessage(FormTexts::ValuesChangedMeanwhile(conflicts),
                                            MessageButtons::Yes | MessageButtons::No |
                                                MessageButtons::Cancel)) {
            case ModalResult::Yes:
                return TConflictAnswer::KeepTheirs;
            case ModalResult::No:
                return TConflictAnswer::Overwrite;
            default:
                return TConflictAnswer::Cancel;
            }
        });
    if (!saved) {
        if (const auto* refusal = std::get_if<TSaveRefusal>(&saved.error())) {
            // Nothing was written: the dialog stays open for another try; the user who chose
            // not to save over another program's values has been asked already.
            if (!refusal->Is(TSaveRefusal::Reason::Cancelled))
                MessagesCZ::ShowMessage(FormTexts::SaveRefused(*refusal, settings_));
            return;
        }
        for (const TMessage& box :
             FormTexts::WriteFailedBoxes(std::get<TWriteFailure>(saved.error())))
            MessagesCZ::ShowMessage(box);
    } else {
        for (const TNotice& notice : SaveNotices(*saved))
            Tell(notice, settings_);
        MessagesCZ::ShowMessage(FormTexts::Success());
    }

    close();
    // The companion is started after a reported failure too: it must run again either way.
    if (!RestartCommand.empty())
        CommonUtils::RunDetached(RestartCommand);
}
