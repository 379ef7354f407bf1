// The abstract network: its layers and its teaching patterns (inputs and desired outputs, one
// row per pattern, already in the network's range). How layers are added and removed is up to
// the concrete network.
#pragma once

#include "neural/Layer.h"
#include "neural/NeuralBaseTypes.h"

#include <memory>
#include <vector>

namespace kestrova {

class TNeuralNet {
public:
    TNeuralNet() = default;
    virtual ~TNeuralNet() = default;
    TNeuralNet(const TNeuralNet&) = delete;
    TNeuralNet& operator=(const TNeuralNet&) = delete;

    virtual int LayerCount() const { return static_cast<int>(Layers_.size()); }
    // Units of the first / last layer; 0 without layers.
    virtual int InputCount() const;
    int OutputCount() const;

    virtual void FreeLayers();
    // Both matrices get PatternCount rows of InputCount (OutputCount) values; values kept, new cells 0.
    virtual void ResizeInputPatterns();
    virtual void ResizeOutputPatterns();
    int PatternCount() const { return PatternCount_; }
    // PatternCount := max(count, 0) and both matrices resized. Beyond the engine's bounds:
    // ENeuralRangeError "Pattern index out of bounds %d".
    virtual void SetPatternCount(int count);
    // New layers have no units; layers beyond the count are released.
    virtual void SetLayerCount(int count);
    virtual void AddLayer(int neuronCount) = 0;
    // Appends one pattern; lengths must be InputCount and OutputCount (EInOutDimensionError).
    virtual void AddPattern(const TVectorFloat& inputs, const TVectorFloat& outputs);
    virtual void DeleteLayer(int index) = 0;
    virtual void DeletePattern(int index);
    // Plain layers: layer i gets neuronCounts[i] units with NeuronCount(i-1) weights each.
    virtual void CreateLayers(const TVectorInt& neuronCounts);
    virtual void ResetPatterns();

    // Index outside the layers: ENeuralRangeError "Wrong layer number %d".
    TLayer& Layers(int index) const;
    double InputPattern(int row, int col) const;
    double OutputPattern(int row, int col) const;
    void SetInputPattern(int row, int col, double value);
    void SetOutputPattern(int row, int col, double value);
    const TMatrixFloat& InputPatterns() const { return InputPatterns_; }
    const TMatrixFloat& OutputPatterns() const { return OutputPatterns_; }

protected:
    // A layer of the class this network is built of.
    virtual std::unique_ptr<TLayer> NewLayer(int number, int neuronCount);
    // Throws ENeuralRangeError when rows x (inputs + outputs) goes beyond the engine's bounds.
    void CheckPatternMatrixSize(int rows) const;
    // Refuses a layer list the engine will not build: ENeuronCountError for a negative or
    // excessive unit count or too many units or weights in all, ENeuralRangeError for too many
    // layers. biasWeight counts the extra weight of a back-propagation unit.
    static void CheckShape(const TVectorInt& neuronCounts, bool biasWeight);

    std::vector<std::unique_ptr<TLayer>> Layers_;
    TMatrixFloat InputPatterns_;
    TMatrixFloat OutputPatterns_;
    int PatternCount_ = 0;
};

// Reads or writes cell [row][col] of a pattern matrix, with the engine's range errors.
double& PatternCell(TMatrixFloat& matrix, int row, int col);
double PatternCell(const TMatrixFloat& matrix, int row, int col);

} // namespace kestrova
