// The back-propagation network: logistic units in layers built from a list of unit counts,
// taught pattern by pattern (on-line) with momentum, with error statistics per epoch and over
// the test patterns, and notification events around building and teaching.
#pragma once

#include "base/Random.h"
#include "neural/NeuralNet.h"
#include "neural/NotifyStringList.h"
#include "neural/PatternOrder.h"
#include "neural/TeachingExp.h"

#include <cmath>
#include <functional>
#include <span>

namespace kestrova {

class TNeuralNetBP;

using TNotifyEvent = std::function<void(TNeuralNetBP& sender)>;
// Told the number of each epoch as it ends, for progress and for stopping by throwing.
using TEpochProgress = std::function<void(int epoch)>;

class TNeuralNetBP : public TNeuralNet {
public:
    // Builds one layer of 0 units, then applies the defaults.
    TNeuralNetBP();
    ~TNeuralNetBP() override;

    // --- structure -------------------------------------------------------------------------
    // Appends a line to NeuronsInLayer (a rebuild while AutoInit). A negative count raises
    // ENeuronCountError and changes nothing.
    void AddLayer(int neuronCount) override;
    // Removes line index of NeuronsInLayer; without AutoInit the layers shift down instead of a
    // rebuild and Init is needed before use. Index outside the layers: ENeuralRangeError.
    void DeleteLayer(int index) override;
    // Replaces NeuronsInLayer by the counts and builds the network from them.
    void CreateLayers(const TVectorInt& neuronCounts) override;
    // Releases the layers, then empties NeuronsInLayer.
    virtual void ClearNetwork();
    // Builds layers and units from NeuronsInLayer; every weight 0.
    void Init();
    void NeuronsInLayerChange();
    TNotifyStringList& NeuronsInLayer() { return NeuronsInLayer_; }
    const TNotifyStringList& NeuronsInLayer() const { return NeuronsInLayer_; }
    TLayerBP& LayersBP(int index) const;

    // --- computing -------------------------------------------------------------------------
    // Sets the input units (length must be InputCount: EInOutDimensionError) and propagates.
    virtual void Compute(const TVectorFloat& inputs);
    // Output of unit index of the last layer (ENeuralRangeError outside it).
    double Output(int index) const { return GetOutput(index); }
    virtual double GetOutput(int index) const;
    // The unit's own output, whatever a descendant makes of Output.
    double UnitOutput(int index) const;
    // The logistic with slope Alpha, and its derivative expressed through its value y. Defined
    // here so that the teaching loop can inline them when they are not overridden.
    virtual double Activation(double x) const { return 1.0 / (1.0 + TeachingExp(-Alpha_ * x)); }
    virtual double Derivative(double y) const { return Alpha_ * y * (1.0 - y); }
    virtual void Propagate();

    // --- teaching --------------------------------------------------------------------------
    // The network's own source of every draw: its weights, its pattern order. It follows the
    // clock until given a fixed seed; assigning another source's state continues that sequence.
    TRandomSource& Random() { return Random_; }
    const TRandomSource& Random() const { return Random_; }

    virtual void Teach();
    // Teaches every network as its Teach() would, side by side: each epoch, networks of one
    // shape and pattern count step through their patterns together, each with its own weights,
    // settings, random source and pattern order, with the very arithmetic of teaching it alone,
    // so every result is the same to the bit. Before an event of the network runs, it is up to
    // date, and its events run as they do alone; networks that stop early leave the others
    // going. While no network of the call has an OnEpochPassed or test patterns, the lanes keep
    // their weights from epoch to epoch and write them back when a network ends or an exception
    // leaves (OnEpochProgress must therefore not read the networks). A network
    // whose teaching steps are overridden is taught step by step beside the others (Teach
    // itself, when overridden, is not called). An exception from one network ends the teaching
    // of all of them.
    static void TeachTogether(std::span<TNeuralNetBP* const> nets);
    // Advances random exactly as Teach() would advance the network's source, as it stands now,
    // for a teaching that runs all its epochs (no stop rule ends it early): the weights, then
    // every epoch's pattern order. The draws depend only on the counts, not on what is learnt,
    // so a source can be brought to where a teaching would leave it without teaching.
    void SkipTeachingDraws(TRandomSource& random) const;
    // The part of that before the first epoch (the weights' draws), and how many epochs follow.
    int SkipDrawsBeforeFirstEpoch(TRandomSource& random) const;
    // Takes the epochs' pattern orders from `feed` where it has them (TOrderFeed), until set to
    // nullptr; the feed must outlive the teaching it serves and start where this teaching starts.
    void SetOrderFeed(TOrderFeed* feed) { OrderFeed_ = feed; }
    virtual void Test();
    virtual void InitWeights();
    virtual void ShakeWeights();
    virtual void LoadInputPattern(int row);
    virtual void LoadOutputPattern(int row);
    virtual double PatternError() const;
    virtual void CalcDeltas();
    virtual void AdjustWeights();
    void ShufflePatterns();
    double TestPatternError(int row) const;

    int TestPatternCount() const { return TestPatternCount_; }
    // Stores the count and resizes both test matrices (InputCount / OutputCount columns).
    void SetTestPatternCount(int count);
    double TestInputPattern(int row, int col) const;
    double TestOutputPattern(int row, int col) const;
    void SetTestInputPattern(int row, int col, double value);
    void SetTestOutputPattern(int row, int col, double value);
    const TMatrixFloat& TestInputPatterns() const { return TestInputPatterns_; }
    const TMatrixFloat& TestOutputPatterns() const { return TestOutputPatterns_; }

    double TargetOutput(int index) const;
    void SetTargetOutput(int index, double value);
    const TVectorFloat& TargetOutputs() const { return TargetOutputs_; }
    const TVectorInt& PatternOrder() const { return PatternOrder_; }

    // --- properties ------------------------------------------------------------------------
    double Alpha() const { return Alpha_; }
    void SetAlpha(double value); // outside [0.01, 10] gives 1
    bool AutoInit() const { return AutoInit_; }
    void SetAutoInit(bool value) { AutoInit_ = value; }
    bool ContinueTeach() const { return ContinueTeach_; }
    void SetContinueTeach(bool value) { ContinueTeach_ = value; }
    bool Epoch() const { return Epoch_; }
    void SetEpoch(bool value) { Epoch_ = value; }
    int EpochCount() const { return EpochCount_; }
    void SetEpochCount(int value); // below 1 gives 1
    double Momentum() const { return Momentum_; }
    void SetMomentum(double value); // outside [0, 1] gives 0.9
    double TeachRate() const { return TeachRate_; }
    void SetTeachRate(double value); // outside (0, 1] gives 0.1
    double IdentError() const { return IdentError_; }
    void SetIdentError(double value) { IdentError_ = value; }
    bool StopTeach() const { return StopTeach_; }
    void SetStopTeach(bool value) { StopTeach_ = value; }
    bool TeachStopped() const { return TeachStopped_; }
    int CurrentEpoch() const { return CurrentEpoch_; }

    // --- statistics ------------------------------------------------------------------------
    double TeachErrorMax() const { return TeachErrorMax_; }
    double TeachErrorMid() const { return TeachErrorMid_; }
    double TeachErrorSum() const { return TeachErrorSum_; }
    double TestErrorMax() const { return TestErrorMax_; }
    double TestErrorMid() const { return TestErrorMid_; }
    int TeachIdentified() const { return TeachIdentified_; }
    int TestIdentified() const { return TestIdentified_; }

    // --- events ----------------------------------------------------------------------------
    TNotifyEvent OnAfterInit;
    TNotifyEvent OnAfterNeuronCreated;
    TNotifyEvent OnAfterTeach;
    TNotifyEvent OnBeforeInit;
    TNotifyEvent OnBeforeTeach;
    TNotifyEvent OnEpochPassed;
    // After OnEpochPassed, with the epoch just taught. It is not given the network and must not
    // read or change it: while networks are taught together, their weights may be held elsewhere
    // until their teaching ends (TeachTogether). Throw from it to end the teaching.
    TEpochProgress OnEpochProgress;

protected:
    virtual void SetDefaults();
    virtual void DoAfterInit();
    virtual void DoAfterNeuronCreated(int layerIndex, int neuronIndex);
    virtual void DoAfterTeach();
    virtual void DoBeforeInit();
    virtual void DoBeforeTeach();
    virtual void DoEpochPassed();

    // Always back-propagation layers: the teaching steps rely on it.
    std::unique_ptr<TLayer> NewLayer(int number, int neuronCount) final;
    // True when the per-pattern steps of teaching (LoadInputPattern, LoadOutputPattern, Propagate,
    // PatternError, CalcDeltas, AdjustWeights, Activation, Derivative) are those of this class.
    // Each class answers for its exact self only, so a descendant that overrides a step is
    // always taught step by step through its overrides. Such a class's own epoch events
    // (DoEpochPassed) read no more of the network than its statistics and settings.
    virtual bool OwnTeachingSteps() const;

private:
    friend struct TLaneTeacher;

    // The network's Activation and Derivative as the units call them.
    static double CallActivation(const void* net, double x);
    static double CallDerivative(const void* net, double y);
    // The unit counts of NeuronsInLayer as they would be built, checked against the bounds.
    TVectorInt ParseNeuronCounts(const std::vector<std::string>& lines) const;
    // Refuses pattern matrices that do not fit the layers before teaching starts.
    void CheckPatternShapes() const;
    // Teach() up to its first epoch; false when no epoch is to run (DoAfterTeach has then run).
    bool BeginTeach();
    // The start of an epoch of each network in turn: statistics reset, patterns shuffled (from
    // the network's order feed where it has the order, otherwise drawn, side by side where they
    // can be: DrawPatternOrders); `draws` is scratch kept from epoch to epoch.
    static void BeginEpochs(std::span<TNeuralNetBP* const> nets, std::vector<TOrderDraw>& draws);
    // The pattern order and the shuffle's marks sized for the pattern count, which it returns.
    int SizeShuffle();
    // One epoch's patterns taught step by step through the virtual steps.
    void TeachEpochByStep();
    enum class TEpochEnd { Next, Stopped, Finished };
    // The end of an epoch: test, events, stop rules. Finished when the epoch count is reached:
    // the caller then runs DoAfterTeach, once the network is up to date.
    TEpochEnd EndEpoch();
    // True when nothing between two epochs reads the network but its own statistics: its steps
    // are this class's, it has no OnEpochPassed and no test patterns.
    bool QuietBetweenEpochs() const;
    // The units of every layer with their weight vectors, gathered for an epoch of the fused
    // teaching loop; false when something does not fit, and the epoch then goes step by step,
    // where the steps report it.
    bool PrepareFusedEpoch();

    double Alpha_ = 1;
    bool AutoInit_ = true;
    bool ContinueTeach_ = false;
    TVectorFloat TargetOutputs_;
    bool Epoch_ = true;
    int EpochCount_ = 10000;
    int CurrentEpoch_ = 0;
    double IdentError_ = 0;
    double TeachErrorMax_ = 0;
    double TestErrorMax_ = 0;
    double TeachErrorMid_ = 0;
    double TestErrorMid_ = 0;
    double TeachErrorSum_ = 0;
    double Momentum_ = 0.9;
    TNotifyStringList NeuronsInLayer_;
    TVectorInt PatternOrder_;
    int TeachIdentified_ = 0;
    int TestIdentified_ = 0;
    bool StopTeach_ = false;
    bool TeachStopped_ = false;
    double TeachRate_ = 0.1;
    int TestPatternCount_ = 0;

protected:
    TMatrixFloat TestInputPatterns_;
    TMatrixFloat TestOutputPatterns_;

private:
    TRandomSource Random_;
    TOrderFeed* OrderFeed_ = nullptr;

    // Working memory of the teaching loop, kept between patterns so that nothing is allocated
    // per pattern: the outputs of layer a-1 gathered for layer a, and the shuffle's marks.
    std::vector<TVectorFloat> LayerInputs_;
    std::vector<char> ShuffleMarks_;
    struct TUnitRef {
        TNeuronBP* Unit;
        double* Weights;
        double* DeltaWeights;
    };
    std::vector<TUnitRef> FusedUnits_;         // all units, layer after layer
    std::vector<std::size_t> FusedLayerStart_; // index of each layer's first unit, and the end
    std::vector<const double*> InputRows_;     // the pattern rows, for the fused loop
    std::vector<const double*> OutputRows_;
};

} // namespace kestrova
