/*
 * Builds the three rows of spectrum controls and translates between them and a TSpectrumSettings.
 * Apart from the transform size, which each entry carries as data, a combo box stores no value:
 * its entry number is the position in one of the constant arrays below, so Show searches the array
 * and Read indexes it. Edits by the user run through one handler that first adjusts the dependent
 * controls and then emits Edited. Show blocks the signals and adjusts the dependents itself. The
 * widgets get object names but no captions here, and the averaging entries stay blank until
 * SetGerman is called.
 */
#include "windows/spectrum/spectrumcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The order here is the order of CBWindow's entries. Read, SetGerman and EnableDependents index
// this array with the entry number, so the box must be filled from it and never sorted.
constexpr analysis::WindowKind Windows[] = {
    analysis::WindowKind::Rectangular,     analysis::WindowKind::Hann,
    analysis::WindowKind::Hamming,         analysis::WindowKind::Blackman,
    analysis::WindowKind::BlackmanHarris4, analysis::WindowKind::BlackmanHarris7,
    analysis::WindowKind::FlatTop,         analysis::WindowKind::Kaiser};
constexpr analysis::AverageMode Averagings[] = {
    analysis::AverageMode::None, analysis::AverageMode::Linear, analysis::AverageMode::Exponential,
    analysis::AverageMode::PeakHold, analysis::AverageMode::MinHold};
// Both name tables follow the order and length of Averagings, as SetGerman picks a text by entry
// number. A mode added there needs a name in each language here.
constexpr const char *AveragingNames[] = {"none", "linear", "exponential", "peak hold",
                                          "minimum hold"};
constexpr const char *AveragingNamesGerman[] = {"keine", "linear", "exponentiell",
                                                "Spitze halten", "Minimum halten"};
constexpr analysis::SpectrumUnit Units[] = {
    analysis::SpectrumUnit::dBFS, analysis::SpectrumUnit::dBV,  analysis::SpectrumUnit::dBu,
    analysis::SpectrumUnit::Vrms, analysis::SpectrumUnit::Vpk, analysis::SpectrumUnit::VPerRootHz};
// In percent of the transform length.
constexpr int Overlaps[] = {0, 50, 75};

// The object name is the key under which ApplySpectrumTexts finds a widget's caption and tooltip,
// so a renamed widget needs its table entry renamed too.
template <typename T> QWidget *Named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The label starts without text. Its buddy matters beyond keyboard focus: ApplySpectrumTexts gives
// a label that has no tip of its own the tip of its buddy.
QLabel *Caption(QWidget *parent, const char *name, QWidget *buddy)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QDoubleSpinBox *Spin(QWidget *parent, const char *name, double lo, double hi, int decimals,
                     const QString &suffix)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(lo, hi);
    spin->setDecimals(decimals);
    spin->setSuffix(suffix);
    // With tracking off, valueChanged comes when an entry is finished, not at each digit. Typing
    // 1000 would otherwise report 1, 10, 100 and 1000 as four edits.
    spin->setKeyboardTracking(false);
    return spin;
}

// The noise bandwidth and scalloping loss of a window, for its entry's tooltip.
QString WindowFigures(analysis::WindowKind kind, double kaiserBeta, bool german)
{
    // The figures come from a window of 4096 points, whatever transform size is set.
    const analysis::WindowShape shape = analysis::makeWindow(kind, 4096, kaiserBeta);
    const QLocale locale(german ? QLocale::German : QLocale::English);
    return (german ? QStringLiteral("Rauschbandbreite %1 Bins, Scalloping-Verlust %2 dB")
                   : QStringLiteral("Noise bandwidth %1 bins, scalloping loss %2 dB"))
        .arg(locale.toString(shape.enbwBins, 'f', 3), locale.toString(shape.scallopLossDb, 'f', 2));
}

// A value that is not in the array gives 0, so the result can always be used as an entry number.
// An overlap of 60, for example, selects the first entry, 0 %.
template <typename T, size_t N> int IndexOf(const T (&values)[N], T value)
{
    for (size_t i = 0; i < N; ++i)
        if (values[i] == value) return int(i);
    return 0;
}


} // namespace

// The signals are connected last because setting up the controls already changes values: SECount's
// range of 1 to 100000 lifts its initial 0 to 1, which would otherwise count as an edit by the
// user.
TSpectrumControls::TSpectrumControls(QWidget *parent)
    : QWidget(parent), CBSize(new QComboBox(this)), CBWindow(new QComboBox(this)),
      CBOverlap(new QComboBox(this)), CBAveraging(new QComboBox(this)), CBUnit(new QComboBox(this)),
      SEBeta(Spin(this, "SEBeta", 0, 50, 1, {})),
      SETimeConstant(Spin(this, "SETimeConstant", 0.01, 3600, 2, QStringLiteral(" s"))),
      SEFrom(Spin(this, "SEFrom", 0, 1e6, 0, QStringLiteral(" Hz"))),
      SETo(Spin(this, "SETo", 1, 1e6, 0, QStringLiteral(" Hz"))),
      SEBandLow(Spin(this, "SEBandLow", 0, 1e6, 0, QStringLiteral(" Hz"))),
      SEBandHigh(Spin(this, "SEBandHigh", 1, 1e6, 0, QStringLiteral(" Hz"))),
      SECount(new QSpinBox(this)), ETop(new QLineEdit(this)), EBottom(new QLineEdit(this)),
      CBAutoRange(new QCheckBox(this)), CBLogFrequency(new QCheckBox(this)),
      CBHarmonics(new QCheckBox(this)), BReset(new QPushButton(this))
{
    Named(CBSize, "CBSize");
    // The size is also stored as the entry's data, which Show and Read use instead of the entry
    // number, so the limits can change without touching either of them.
    for (int size = TSpectrumSettings::MinFftSize; size <= TSpectrumSettings::MaxFftSize; size *= 2)
        CBSize->addItem(QString::number(size), size);
    Named(CBWindow, "CBWindow");
    // Long names shortened in the box, whole in the list.
    CBWindow->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CBWindow->setMinimumContentsLength(18);
    for (const analysis::WindowKind kind : Windows)
        CBWindow->addItem(QString::fromUtf8(analysis::windowName(kind)));
    Named(CBOverlap, "CBOverlap");
    for (const int overlap : Overlaps)
        CBOverlap->addItem(QStringLiteral("%1 %").arg(overlap));
    Named(CBAveraging, "CBAveraging");
    // Only the number of entries matters here, as SetGerman replaces the texts of existing entries
    // and adds none.
    for (size_t i = 0; i < std::size(Averagings); ++i)
        CBAveraging->addItem(QString());
    Named(SECount, "SECount");
    SECount->setRange(1, 100000);
    SECount->setKeyboardTracking(false);
    Named(CBUnit, "CBUnit");
    for (const analysis::SpectrumUnit unit : Units)
        CBUnit->addItem(QString::fromUtf8(analysis::unitName(unit)));
    Named(ETop, "ETop");
    Named(EBottom, "EBottom");
    for (QLineEdit *edit : {ETop, EBottom}) {
        // The edit is the validator's parent and deletes it.
        edit->setValidator(new QDoubleValidator(edit));
        edit->setMaximumWidth(80);
    }
    Named(CBAutoRange, "CBAutoRange");
    Named(CBLogFrequency, "CBLogFrequency");
    Named(CBHarmonics, "CBHarmonics");
    Named(BReset, "BReset");

    // Three rows: the transform and the unit, the axes, the averaging and the analysis band.
    auto *transform = new QHBoxLayout;
    transform->addWidget(Caption(this, "LSize", CBSize));
    transform->addWidget(CBSize);
    transform->addWidget(Caption(this, "LWindow", CBWindow));
    transform->addWidget(CBWindow);
    transform->addWidget(Caption(this, "LBeta", SEBeta));
    transform->addWidget(SEBeta);
    transform->addWidget(Caption(this, "LOverlap", CBOverlap));
    transform->addWidget(CBOverlap);
    transform->addWidget(Caption(this, "LUnit", CBUnit));
    transform->addWidget(CBUnit);
    transform->addStretch();

    auto *axes = new QHBoxLayout;
    axes->addWidget(CBAutoRange);
    axes->addWidget(Caption(this, "LTop", ETop));
    axes->addWidget(ETop);
    axes->addWidget(Caption(this, "LBottom", EBottom));
    axes->addWidget(EBottom);
    axes->addWidget(CBLogFrequency);
    axes->addWidget(Caption(this, "LFrom", SEFrom));
    axes->addWidget(SEFrom);
    axes->addWidget(Caption(this, "LTo", SETo));
    axes->addWidget(SETo);
    axes->addStretch();

    auto *averaging = new QHBoxLayout;
    averaging->addWidget(Caption(this, "LAveraging", CBAveraging));
    averaging->addWidget(CBAveraging);
    averaging->addWidget(SECount);
    averaging->addWidget(SETimeConstant);
    averaging->addWidget(BReset);
    averaging->addSpacing(12);
    averaging->addWidget(CBHarmonics);
    averaging->addWidget(Caption(this, "LBand", SEBandLow));
    averaging->addWidget(SEBandLow);
    averaging->addWidget(SEBandHigh);
    averaging->addStretch();

    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(transform);
    rows->addLayout(axes);
    rows->addLayout(averaging);

    // The dependents come first, so a receiver of Edited finds the controls already in their new
    // state.
    const auto edited = [this] {
        EnableDependents();
        emit Edited();
    };
    // activated reports a choice by the user, not a setCurrentIndex from code. It also comes when
    // the current entry is chosen again, so Edited does not prove that a value changed.
    for (QComboBox *combo : {CBSize, CBWindow, CBOverlap, CBAveraging, CBUnit})
        connect(combo, &QComboBox::activated, this, edited);
    for (QDoubleSpinBox *spin : {SEBeta, SETimeConstant, SEFrom, SETo, SEBandLow, SEBandHigh})
        connect(spin, &QDoubleSpinBox::valueChanged, this, edited);
    connect(SECount, &QSpinBox::valueChanged, this, edited);
    for (QLineEdit *edit : {ETop, EBottom})
        connect(edit, &QLineEdit::editingFinished, this, edited);
    // clicked, unlike toggled, stays silent when code calls setChecked.
    for (QCheckBox *check : {CBAutoRange, CBLogFrequency, CBHarmonics})
        connect(check, &QCheckBox::clicked, this, edited);
    connect(BReset, &QPushButton::clicked, this, &TSpectrumControls::ResetClicked);
}

void TSpectrumControls::Show(const TSpectrumSettings &s)
{
    // setValue makes a spin box emit valueChanged, so without the blockers Edited would go out
    // while half of the controls still hold old values, and a Read at that moment would mix both.
    // The blockers last until the end of the function and then restore each widget's earlier
    // state.
    const QList<QWidget *> all = findChildren<QWidget *>();
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget *w : all)
        blockers.push_back(std::make_unique<QSignalBlocker>(w));
    // The size must be one of those the constructor added, as findData gives -1 for any other.
    CBSize->setCurrentIndex(CBSize->findData(s.FftSize));
    CBWindow->setCurrentIndex(IndexOf(Windows, s.Window));
    SEBeta->setValue(s.KaiserBeta);
    CBOverlap->setCurrentIndex(IndexOf(Overlaps, int(s.Overlap)));
    CBAveraging->setCurrentIndex(IndexOf(Averagings, s.Averaging));
    SECount->setValue(s.AverageCount);
    SETimeConstant->setValue(s.TimeConstant);
    CBUnit->setCurrentIndex(IndexOf(Units, s.Unit));
    CBAutoRange->setChecked(s.AutoRange);
    // Written in the widget's locale, which Read also uses for parsing: a limit shown as "0,5" in
    // German is read back as 0.5.
    ETop->setText(locale().toString(s.RangeTop, 'g', 4));
    EBottom->setText(locale().toString(s.RangeBottom, 'g', 4));
    CBLogFrequency->setChecked(s.LogFrequency);
    SEFrom->setValue(s.FrequencyLow);
    SETo->setValue(s.FrequencyHigh);
    CBHarmonics->setChecked(s.HarmonicMarkers);
    SEBandLow->setValue(s.BandLow);
    SEBandHigh->setValue(s.BandHigh);
    // The placeholder shows while a field is empty and tells the unit in which a limit is entered.
    const QString unit = QString::fromUtf8(analysis::unitName(s.Unit));
    EBottom->setPlaceholderText(unit);
    ETop->setPlaceholderText(unit);
    // Needed here because the blocked signals keep the edit handler from running.
    EnableDependents();
}

void TSpectrumControls::Read(TSpectrumSettings &s) const
{
    s.FftSize = CBSize->currentData().toInt();
    // Indexing without a check relies on a current entry being selected. The boxes are never
    // empty, and IndexOf gives Show a valid entry number.
    s.Window = Windows[CBWindow->currentIndex()];
    s.KaiserBeta = SEBeta->value();
    s.Overlap = Overlaps[CBOverlap->currentIndex()];
    s.Averaging = Averagings[CBAveraging->currentIndex()];
    s.AverageCount = SECount->value();
    s.TimeConstant = SETimeConstant->value();
    s.Unit = Units[CBUnit->currentIndex()];
    s.AutoRange = CBAutoRange->isChecked();
    // A text that is no number, such as an emptied field, leaves the limit already in the
    // settings.
    bool topRead = false, bottomRead = false;
    const double top = locale().toDouble(ETop->text(), &topRead);
    const double bottom = locale().toDouble(EBottom->text(), &bottomRead);
    if (topRead) s.RangeTop = top;
    if (bottomRead) s.RangeBottom = bottom;
    s.LogFrequency = CBLogFrequency->isChecked();
    s.FrequencyLow = SEFrom->value();
    s.FrequencyHigh = SETo->value();
    s.HarmonicMarkers = CBHarmonics->isChecked();
    s.BandLow = SEBandLow->value();
    s.BandHigh = SEBandHigh->value();
}

// Needed once before the window is of use, as the averaging entries have no text until then, and
// again at a change of language. The Kaiser entry's figures are those for the β set at the time of
// the call.
void TSpectrumControls::SetGerman(bool german)
{
    for (int i = 0; i < CBAveraging->count(); ++i)
        CBAveraging->setItemText(i, QString::fromUtf8(german ? AveragingNamesGerman[i] : AveragingNames[i]));
    for (int i = 0; i < CBWindow->count(); ++i)
        CBWindow->setItemData(i, WindowFigures(Windows[i], SEBeta->value(), german), Qt::ToolTipRole);
}

// The count and the time constant belong to one averaging mode each and are hidden in the others,
// so at most one of them takes room in the row. β and the range limits are only disabled and keep
// showing their values.
void TSpectrumControls::EnableDependents()
{
    SEBeta->setEnabled(Windows[CBWindow->currentIndex()] == analysis::WindowKind::Kaiser);
    const analysis::AverageMode mode = Averagings[CBAveraging->currentIndex()];
    SECount->setVisible(mode == analysis::AverageMode::Linear);
    SETimeConstant->setVisible(mode == analysis::AverageMode::Exponential);
    ETop->setEnabled(!CBAutoRange->isChecked());
    EBottom->setEnabled(!CBAutoRange->isChecked());
}
