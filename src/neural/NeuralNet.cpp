/*
 * Keeps a network's layer list and its two pattern matrices, with PatternCount_ kept equal to
 * their row count by SetPatternCount, AddPattern and DeletePattern. Every index is checked, and a
 * bad one raises ENeuralRangeError. Each growth is checked against neural_limits before memory is
 * taken. Layers added by count come from the virtual NewLayer, so a derived network gets its own
 * layer class.
 */
#include "neural/NeuralNet.h"

#include "neural/NeuralErrors.h"
#include "neural/NeuralLimits.h"

namespace kestrova {

namespace {

[[noreturn]] void BadPatternIndex(long long index) {
    throw ENeuralRangeError(NeuralMessage(neural_msg::PatternIndex, index));
}

void ResizeMatrix(TMatrixFloat& matrix, int rows, int cols) {
    // Rows that are kept keep their values, cut or padded to cols; new rows are all zeros. Two
    // rows of 3 resized to 3 rows of 2 lose their third value and gain a row {0, 0}.
    matrix.resize(static_cast<std::size_t>(rows));
    for (auto& row : matrix)
        row.resize(static_cast<std::size_t>(cols), 0.0);
}

} // namespace

// The row is checked first and reported with the pattern text, then the column with the neuron
// text.
double& PatternCell(TMatrixFloat& matrix, int row, int col) {
    if (row < 0 || row >= static_cast<int>(matrix.size())) BadPatternIndex(row);
    auto& values = matrix[static_cast<std::size_t>(row)];
    if (col < 0 || col >= static_cast<int>(values.size()))
        throw ENeuralRangeError(NeuralMessage(neural_msg::NeuronIndex, col));
    return values[static_cast<std::size_t>(col)];
}

double PatternCell(const TMatrixFloat& matrix, int row, int col) {
    // The const overload goes through the same checks; the value is only read.
    return PatternCell(const_cast<TMatrixFloat&>(matrix), row, col);
}

int TNeuralNet::InputCount() const {
    return Layers_.empty() ? 0 : Layers_.front()->NeuronCount();
}

int TNeuralNet::OutputCount() const {
    return Layers_.empty() ? 0 : Layers_.back()->NeuronCount();
}

void TNeuralNet::FreeLayers() {
    Layers_.clear();
}

void TNeuralNet::ResizeInputPatterns() {
    ResizeMatrix(InputPatterns_, PatternCount_, InputCount());
}

void TNeuralNet::ResizeOutputPatterns() {
    ResizeMatrix(OutputPatterns_, PatternCount_, OutputCount());
}

void TNeuralNet::CheckPatternMatrixSize(int rows) const {
    // Computed in 64 bits so that rows x width cannot overflow int. With 20 inputs and 1 output,
    // 1000000 rows give 21000000 cells, over MaxPatternCells, so the count is refused although the
    // row bound holds.
    const std::int64_t cells = static_cast<std::int64_t>(rows) * (InputCount() + OutputCount());
    if (rows > neural_limits::MaxPatternCount || cells > neural_limits::MaxPatternCells)
        BadPatternIndex(rows);
}

void TNeuralNet::SetPatternCount(int count) {
    if (count < 0) count = 0;
    // Checked before any resize, so a refused count leaves both matrices and PatternCount_ as they
    // were.
    CheckPatternMatrixSize(count);
    PatternCount_ = count;
    ResizeInputPatterns();
    ResizeOutputPatterns();
}

void TNeuralNet::SetLayerCount(int count) {
    if (count < 0) count = 0;
    if (count > neural_limits::MaxLayerCount)
        throw ENeuralRangeError(NeuralMessage(neural_msg::LayerCountLimit, count));
    const auto target = static_cast<std::size_t>(count);
    if (target < Layers_.size()) Layers_.resize(target);
    while (Layers_.size() < target)
        Layers_.push_back(NewLayer(static_cast<int>(Layers_.size()), 0));
}

void TNeuralNet::AddPattern(const TVectorFloat& inputs, const TVectorFloat& outputs) {
    if (static_cast<int>(inputs.size()) != InputCount())
        throw EInOutDimensionError(neural_msg::InputVectorDim);
    if (static_cast<int>(outputs.size()) != OutputCount())
        throw EInOutDimensionError(neural_msg::OutputVectorDim);
    // The lengths are checked before growing; the new last row, zero-filled by the resize, is then
    // replaced.
    SetPatternCount(PatternCount_ + 1);
    InputPatterns_.back() = inputs;
    OutputPatterns_.back() = outputs;
}

void TNeuralNet::DeletePattern(int index) {
    if (index < 0 || index >= PatternCount_) BadPatternIndex(index);
    // Both rows go, so input and output patterns stay paired by index.
    InputPatterns_.erase(InputPatterns_.begin() + index);
    OutputPatterns_.erase(OutputPatterns_.begin() + index);
    --PatternCount_;
}

void TNeuralNet::CheckShape(const TVectorInt& neuronCounts, bool biasWeight) {
    if (static_cast<int>(neuronCounts.size()) > neural_limits::MaxLayerCount)
        throw ENeuralRangeError(
            NeuralMessage(neural_msg::LayerCountLimit, static_cast<long long>(neuronCounts.size())));
    std::int64_t units = 0, weights = 0;
    for (std::size_t i = 0; i < neuronCounts.size(); ++i) {
        const int count = neuronCounts[i];
        if (count < 0 || count > neural_limits::MaxNeuronsInLayer)
            throw ENeuronCountError(neural_msg::NeuronCount);
        units += count;
        // The first layer adds no weights. For [3, 2] with biasWeight, units = 5 and weights = 2 x
        // (3 + 1) = 8; 64 bits hold the sums of large layers.
        if (i > 0) weights += static_cast<std::int64_t>(count) * (neuronCounts[i - 1] + (biasWeight ? 1 : 0));
    }
    if (units > neural_limits::MaxNetworkNeurons || weights > neural_limits::MaxNetworkWeights)
        throw ENeuronCountError(neural_msg::NeuronCount);
}

void TNeuralNet::CreateLayers(const TVectorInt& neuronCounts) {
    CheckShape(neuronCounts, false);
    // The whole list is checked before the old layers go, so a refused list leaves them in place.
    // Layer 0 gets no weight count.
    Layers_.clear();
    for (std::size_t i = 0; i < neuronCounts.size(); ++i) {
        auto layer = std::make_unique<TLayer>(static_cast<int>(i), neuronCounts[i]);
        if (i > 0)
            for (int j = 0; j < layer->NeuronCount(); ++j)
                layer->Neurons(j).SetWeightCount(neuronCounts[i - 1]);
        Layers_.push_back(std::move(layer));
    }
}

void TNeuralNet::ResetPatterns() {
    SetPatternCount(0);
}

TLayer& TNeuralNet::Layers(int index) const {
    if (index < 0 || index >= static_cast<int>(Layers_.size()))
        throw ENeuralRangeError(NeuralMessage(neural_msg::LayerIndex, index));
    return *Layers_[static_cast<std::size_t>(index)];
}

double TNeuralNet::InputPattern(int row, int col) const {
    return PatternCell(InputPatterns_, row, col);
}

double TNeuralNet::OutputPattern(int row, int col) const {
    return PatternCell(OutputPatterns_, row, col);
}

void TNeuralNet::SetInputPattern(int row, int col, double value) {
    PatternCell(InputPatterns_, row, col) = value;
}

void TNeuralNet::SetOutputPattern(int row, int col, double value) {
    PatternCell(OutputPatterns_, row, col) = value;
}

std::unique_ptr<TLayer> TNeuralNet::NewLayer(int number, int neuronCount) {
    return std::make_unique<TLayer>(number, neuronCount);
}

} // namespace kestrova
