/*
 * A back-propagation network whose shape is the text list NeuronsInLayer_, one unit count per
 * line. Init builds the layers from that list, gives each unit of a later layer one zeroed weight
 * per unit below plus one extra, and routes its activation and derivative back to this network.
 * When AutoInit_ is set, NeuronsInLayerChange, hooked to the list's OnChange, calls Init. The Do*
 * methods run the optional On* handlers, and the setters replace values outside their range with
 * defaults.
 */
#include "neural/NeuralNetBP.h"

#include "base/NumberText.h"
#include "base/Random.h"
#include "neural/NeuralErrors.h"
#include "neural/NeuralLimits.h"

#include <cmath>

namespace kestrova {

// The trampolines cast the context pointer back, so it must be the network itself, as Init passes
// this.
double TNeuralNetBP::CallActivation(const void* net, double x) {
    return static_cast<const TNeuralNetBP*>(net)->Activation(x);
}

double TNeuralNetBP::CallDerivative(const void* net, double y) {
    return static_cast<const TNeuralNetBP*>(net)->Derivative(y);
}

TNeuralNetBP::TNeuralNetBP() {
    // The list gets its "0" before OnChange is hooked, so this Add calls no Init;
    // NeuronsInLayerChange then builds one layer without units.
    NeuronsInLayer_.Add("0");
    NeuronsInLayer_.OnChange = [this] { NeuronsInLayerChange(); };
    AutoInit_ = true;
    StopTeach_ = false;
    TeachStopped_ = false;
    NeuronsInLayerChange();
    TNeuralNetBP::SetDefaults();
}

TNeuralNetBP::~TNeuralNetBP() {
    // Unhooked first, so the list can no longer call back into this object while it is being
    // destroyed.
    NeuronsInLayer_.OnChange = nullptr;
}

void TNeuralNetBP::SetDefaults() {
    SetAlpha(1);
    ContinueTeach_ = false;
    Epoch_ = true;
    SetEpochCount(10000);
    SetMomentum(0.9);
    SetTeachRate(0.1);
    ResizeInputPatterns();
    ResizeOutputPatterns();
}

// --- properties ------------------------------------------------------------------------------

// Written as "inside the range" so that a NaN, which compares false, also gets the default.
void TNeuralNetBP::SetAlpha(double value) {
    // By this rule 0.005 becomes 1 and 5 stays 5.
    Alpha_ = (value >= 0.01 && value <= 10) ? value : 1;
}

void TNeuralNetBP::SetEpochCount(int value) {
    EpochCount_ = value < 1 ? 1 : value;
}

void TNeuralNetBP::SetMomentum(double value) {
    // A momentum of 1.2 becomes 0.9; for the epoch count above, 0 or less becomes 1.
    Momentum_ = (value >= 0 && value <= 1) ? value : 0.9;
}

void TNeuralNetBP::SetTeachRate(double value) {
    // 0 itself is refused: a rate of 0 becomes 0.1.
    TeachRate_ = (value > 0 && value <= 1) ? value : 0.1;
}

// --- structure -------------------------------------------------------------------------------

TVectorInt TNeuralNetBP::ParseNeuronCounts(const std::vector<std::string>& lines) const {
    // The line count is bounded before any line is parsed; CheckShape with the extra weight then
    // bounds each layer and the totals.
    if (lines.size() > static_cast<std::size_t>(neural_limits::MaxLayerCount))
        throw ENeuralRangeError(
            NeuralMessage(neural_msg::LayerCountLimit, static_cast<long long>(lines.size())));
    TVectorInt counts;
    counts.reserve(lines.size());
    for (const auto& line : lines)
        counts.push_back(ParseInteger(line));
    CheckShape(counts, true);
    return counts;
}

void TNeuralNetBP::Init() {
    DoBeforeInit();
    if (NeuronsInLayer_.Count() > 0) {
        // The list is parsed and checked before Layers_ is cleared, so a refused list leaves the
        // old layers as they were. An empty list leaves the layers alone, and only the two events
        // run.
        const TVectorInt counts = ParseNeuronCounts(NeuronsInLayer_.Lines());
        Layers_.clear();
        Layers_.reserve(counts.size());
        for (std::size_t i = 0; i < counts.size(); ++i) {
            Layers_.push_back(std::make_unique<TLayerBP>(static_cast<int>(i), counts[i]));
            if (i == 0) continue;
            // Counts [3, 2] give each unit of layer 1 four weights: three for the units below and
            // one extra.
            const int weights = counts[i - 1] + 1;
            for (int j = 0; j < counts[i]; ++j) {
                // An event handler may have changed the network: look the unit up afresh.
                if (Layers_.empty() || j >= Layers_.back()->NeuronCount()) break;
                // The cast holds because TLayerBP makes only TNeuronBP units.
                auto& unit = static_cast<TNeuronBP&>(*Layers_.back()->Neurons_[static_cast<std::size_t>(j)]);
                unit.SetWeightCount(weights);
                std::fill(unit.Weights_.begin(), unit.Weights_.end(), 0.0);
                unit.OnActivation = TNeuronFunction(this, &CallActivation);
                unit.OnDerivative = TNeuronFunction(this, &CallDerivative);
                DoAfterNeuronCreated(static_cast<int>(Layers_.size()) - 1, j);
            }
        }
        // Buffers sized to the new shape: one target per output unit, and for layer a one input
        // per unit of layer a - 1; layer 0 has none.
        TargetOutputs_.assign(static_cast<std::size_t>(OutputCount()), 0.0);
        LayerInputs_.assign(Layers_.size(), TVectorFloat());
        for (std::size_t a = 1; a < Layers_.size(); ++a)
            LayerInputs_[a].assign(static_cast<std::size_t>(Layers_[a - 1]->NeuronCount()), 0.0);
    }
    DoAfterInit();
}

void TNeuralNetBP::NeuronsInLayerChange() {
    if (AutoInit_) Init();
}

void TNeuralNetBP::AddLayer(int neuronCount) {
    if (neuronCount < 0 || neuronCount > neural_limits::MaxNeuronsInLayer)
        throw ENeuronCountError(neural_msg::NeuronCount);
    const std::string line = FormatInt(neuronCount);
    // With AutoInit_ off only this per-layer bound is checked here; the list is checked as a whole
    // when Init parses it.
    if (AutoInit_) {
        // The rebuild must not fail half-way: check the list it will be built from first.
        auto lines = NeuronsInLayer_.Lines();
        lines.push_back(line);
        ParseNeuronCounts(lines);
    }
    NeuronsInLayer_.Add(line);
}

void TNeuralNetBP::DeleteLayer(int index) {
    // The index must be valid for both the layers and the list, which can differ while AutoInit_
    // is off.
    if (index < 0 || index >= LayerCount() || index >= NeuronsInLayer_.Count())
        throw ENeuralRangeError(NeuralMessage(neural_msg::LayerIndex, index));
    NeuronsInLayer_.Delete(index);
    if (AutoInit_) return;
    // With AutoInit_ off the layers above shift down one place by Assign, which takes number and
    // count but gives fresh units. Deleting 0 from [3, 4, 2] leaves [4, 2] with numbers 1 and 2,
    // whose weights must be set up again.
    const auto at = static_cast<std::size_t>(index);
    for (std::size_t b = at; b + 1 < Layers_.size(); ++b)
        Layers_[b]->Assign(*Layers_[b + 1]);
    if (!Layers_.empty()) Layers_.pop_back();
}

void TNeuralNetBP::CreateLayers(const TVectorInt& neuronCounts) {
    // The shape is checked before the list changes; Init is called here only when AutoInit_ is
    // off.
    CheckShape(neuronCounts, true);
    std::vector<std::string> lines;
    for (int count : neuronCounts)
        lines.push_back(FormatInt(count));
    NeuronsInLayer_.Assign(lines);
    if (!AutoInit_) Init();
}

void TNeuralNetBP::ClearNetwork() {
    FreeLayers();
    // Should the cleared list reach Init, the empty list skips the rebuild, so the network stays
    // without layers.
    NeuronsInLayer_.Clear();
}

TLayerBP& TNeuralNetBP::LayersBP(int index) const {
    return static_cast<TLayerBP&>(Layers(index));
}

std::unique_ptr<TLayer> TNeuralNetBP::NewLayer(int number, int neuronCount) {
    return std::make_unique<TLayerBP>(number, neuronCount);
}

// --- computing -------------------------------------------------------------------------------

void TNeuralNetBP::Compute(const TVectorFloat& inputs) {
    // Without layers InputCount is 0, so only an empty vector passes, and nothing is copied before
    // Propagate.
    if (static_cast<int>(inputs.size()) != InputCount())
        throw EInOutDimensionError(neural_msg::InputNeuronCount);
    if (!Layers_.empty()) {
        auto& units = Layers_.front()->Neurons_;
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i]->Output = inputs[i];
    }
    Propagate();
}

double TNeuralNetBP::UnitOutput(int index) const {
    if (Layers_.empty() || index < 0 || index >= Layers_.back()->NeuronCount())
        throw ENeuralRangeError(NeuralMessage(neural_msg::NeuronIndex, index));
    return Layers_.back()->Neurons_[static_cast<std::size_t>(index)]->Output;
}

double TNeuralNetBP::GetOutput(int index) const {
    return UnitOutput(index);
}

double TNeuralNetBP::TargetOutput(int index) const {
    if (index < 0 || index >= static_cast<int>(TargetOutputs_.size()))
        throw ENeuralRangeError(NeuralMessage(neural_msg::NeuronIndex, index));
    return TargetOutputs_[static_cast<std::size_t>(index)];
}

void TNeuralNetBP::SetTargetOutput(int index, double value) {
    if (index < 0 || index >= static_cast<int>(TargetOutputs_.size()))
        throw ENeuralRangeError(NeuralMessage(neural_msg::NeuronIndex, index));
    TargetOutputs_[static_cast<std::size_t>(index)] = value;
}

// --- test patterns ---------------------------------------------------------------------------

void TNeuralNetBP::SetTestPatternCount(int count) {
    if (count < 0) count = 0;
    // Test matrices follow the training bounds and get the current input and output widths; values
    // already there are kept.
    CheckPatternMatrixSize(count);
    TestPatternCount_ = count;
    const auto rows = static_cast<std::size_t>(count);
    TestInputPatterns_.resize(rows);
    TestOutputPatterns_.resize(rows);
    for (auto& row : TestInputPatterns_)
        row.resize(static_cast<std::size_t>(InputCount()), 0.0);
    for (auto& row : TestOutputPatterns_)
        row.resize(static_cast<std::size_t>(OutputCount()), 0.0);
}

double TNeuralNetBP::TestInputPattern(int row, int col) const {
    return PatternCell(TestInputPatterns_, row, col);
}

double TNeuralNetBP::TestOutputPattern(int row, int col) const {
    return PatternCell(TestOutputPatterns_, row, col);
}

void TNeuralNetBP::SetTestInputPattern(int row, int col, double value) {
    PatternCell(TestInputPatterns_, row, col) = value;
}

void TNeuralNetBP::SetTestOutputPattern(int row, int col, double value) {
    PatternCell(TestOutputPatterns_, row, col) = value;
}

// --- weights ---------------------------------------------------------------------------------

void TNeuralNetBP::InitWeights() {
    TRandomSource& random = Random();
    random.Randomize();
    // Layer 0 has no weights and is skipped.
    for (std::size_t a = 1; a < Layers_.size(); ++a)
        for (auto& unit : Layers_[a]->Neurons_)
            unit->InitWeights(random);
}

void TNeuralNetBP::ShakeWeights() {
    TRandomSource& random = Random();
    random.Randomize();
    // Each weight, the extra one included, moves by Unit() x 0.1 - 0.05: a draw of 0.5 leaves it
    // unchanged, and a draw of 0 lowers it by 0.05.
    for (std::size_t a = 1; a < Layers_.size(); ++a)
        for (auto& unit : Layers_[a]->Neurons_)
            for (double& w : unit->Weights_)
                w = w + random.Unit() * 0.1 - 0.05;
}

// --- events ----------------------------------------------------------------------------------

void TNeuralNetBP::DoAfterInit() {
    if (OnAfterInit) OnAfterInit(*this);
}

void TNeuralNetBP::DoAfterNeuronCreated(int layerIndex, int neuronIndex) {
    // The unit is looked up through the checked accessors, and its weight changes are zeroed
    // before the handler runs.
    auto& unit = LayersBP(layerIndex).NeuronsBP(neuronIndex);
    std::fill(unit.DeltaWeights_.begin(), unit.DeltaWeights_.end(), 0.0);
    if (OnAfterNeuronCreated) OnAfterNeuronCreated(*this);
}

void TNeuralNetBP::DoAfterTeach() {
    if (OnAfterTeach) OnAfterTeach(*this);
}

void TNeuralNetBP::DoBeforeInit() {
    if (OnBeforeInit) OnBeforeInit(*this);
}

void TNeuralNetBP::DoBeforeTeach() {
    if (OnBeforeTeach) OnBeforeTeach(*this);
}

void TNeuralNetBP::DoEpochPassed() {
    if (OnEpochPassed) OnEpochPassed(*this);
}

} // namespace kestrova
