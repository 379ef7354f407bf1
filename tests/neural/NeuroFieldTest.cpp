// Fields: types, statistics, the four normalisation rules with their single-value and inverse
// forms, and the failures when a rule divides by zero.
#include "neural/NeuroField.h"
#include "base/Errors.h"
#include "neural/NeuralErrors.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// The type and rule go through the setters, so an invalid code would throw here rather than build
// the field.
TNeuroField Column(TVectorFloat values, std::uint8_t type, std::uint8_t norm, double alpha = 0) {
    TNeuroField f;
    f.Values = std::move(values);
    f.SetFieldType(type);
    f.SetNormType(norm);
    f.Alpha = alpha;
    return f;
}

} // namespace

TEST(NeuroField, NewFieldAndTypeErrors) {
    TNeuroField f;
    EXPECT_EQ(f.FieldType(), ftInput);
    EXPECT_EQ(f.NormType(), ntMinMax);
    EXPECT_EQ(f.Alpha, 0);
    EXPECT_EQ(f.ValueCount(), 0);
    f.SetFieldType(ftOutput);
    f.SetNormType(ntNone);
    // Rule code 4 is refused with EFieldNormError and type code 3 with ENeuralError.
    try {
        f.SetNormType(4);
        FAIL();
    } catch (const EFieldNormError& e) {
        EXPECT_STREQ(e.what(), "There is no normalization type 4");
    }
    try {
        f.SetFieldType(3);
        FAIL();
    } catch (const ENeuralError& e) {
        EXPECT_STREQ(e.what(), "There is no field type 3");
    }
    // The failed setters left the earlier type and rule in place.
    EXPECT_EQ(f.FieldType(), ftOutput);
    EXPECT_EQ(f.NormType(), ntNone);

    // SetValueCount grows Values with zeros. Value and SetValue check the index against the count,
    // so 2 (one past the end) and -1 both throw EListError.
    f.SetValueCount(2);
    f.SetValue(1, 4);
    EXPECT_EQ(f.Values, (TVectorFloat{0, 4}));
    EXPECT_THROW(f.Value(2), EListError);
    EXPECT_THROW(f.SetValue(-1, 0), EListError);
}

TEST(NeuroField, EffectiveRuleDependsOnTheFieldTypeOnlyForMinMax) {
    struct Case {
        std::uint8_t type, norm;
        int kind;
    };
    // Only the min-max rule depends on the type: inputs map to [-1, 1], outputs to [0, 1], and
    // ignored fields get no rule. The logistic and Gauss-logistic rules are the same for every
    // type.
    for (const Case& c : {Case{ftInput, ntMinMax, nkMinMaxSymmetric}, Case{ftOutput, ntMinMax, nkMinMaxUnit},
                          Case{ftIgnored, ntMinMax, nkNone}, Case{ftOutput, ntLogistic, nkLogistic},
                          Case{ftInput, ntGaussLogistic, nkGaussLogistic}, Case{ftOutput, ntNone, nkNone}}) {
        EXPECT_EQ(Column({}, c.type, c.norm).NormKind(), c.kind) << int(c.type) << " " << int(c.norm);
    }
}

TEST(NeuroField, StatisticsOfAColumn) {
    TNeuroField f = Column({1, 2, 3, 4}, ftInput, ntMinMax);
    f.CalcMinMax();
    f.CalcMid();
    f.CalcDisp();
    EXPECT_EQ(f.Min, 1);
    EXPECT_EQ(f.Max, 4);
    EXPECT_DOUBLE_EQ(f.Mid, 2.5);
    // Disp divides by n - 1. For 1..4 the squared deviations from 2.5 sum to 5, and the square
    // root of 5/3 is 1.29099.
    EXPECT_NEAR(f.Disp, 1.29099, 1e-5);

    TNeuroField two = Column({1, 2}, ftInput, ntMinMax);
    two.CalcMid();
    two.CalcDisp();
    // With only two values Disp comes out as 0.
    EXPECT_EQ(two.Disp, 0);

    // On an empty column CalcMinMax keeps the previous Min, CalcMid gives 0 and Normalize does
    // nothing without failing.
    TNeuroField empty = Column({}, ftInput, ntMinMax);
    empty.Min = 7;
    empty.CalcMinMax();
    empty.CalcMid();
    empty.Normalize();
    EXPECT_EQ(empty.Min, 7);
    EXPECT_EQ(empty.Mid, 0);
}

TEST(NeuroField, NormalisationRulesAndTheirInverses) {
    TNeuroField input = Column({3, 1, 2}, ftInput, ntMinMax);
    input.CalcMinMax();
    input.Normalize();
    EXPECT_EQ(input.Values, (TVectorFloat{1, -1, 0}));
    // With Min 1 and Max 3 the input rule is 2(v - 1)/2 - 1, so 3 gives 1, 1 gives -1, 2 gives 0
    // and 1.5 gives -0.5.
    EXPECT_DOUBLE_EQ(input.NormalizeValue(1.5), -0.5);

    TNeuroField output = Column({3, 1, 2}, ftOutput, ntMinMax);
    output.CalcMinMax();
    output.Normalize();
    EXPECT_EQ(output.Values, (TVectorFloat{1, 0, 0.5}));
    // The output rule is (v - 1)/2, so 2 gives 0.5. Its inverse takes 0.25 to 1 + 0.25 * 2 = 1.5.
    EXPECT_DOUBLE_EQ(output.DenormalizeValue(0.25), 1.5);

    // The rule is 1/(1 + e^(-Alpha*v)), and the inverse is -ln(1/y - 1)/Alpha. For y = 0.75 that
    // gives ln 3 / 0.01 ≈ 109.86, and at y = 0.5 it must give +0, not -0.
    TNeuroField logistic = Column({0, 100}, ftOutput, ntLogistic, 0.01);
    logistic.Normalize();
    EXPECT_DOUBLE_EQ(logistic.Values[0], 0.5);
    EXPECT_DOUBLE_EQ(logistic.Values[1], 1 / (1 + std::exp(-1.0)));
    EXPECT_EQ(logistic.DenormalizeValue(0.5), 0);
    EXPECT_FALSE(std::signbit(logistic.DenormalizeValue(0.5)));
    EXPECT_NEAR(logistic.DenormalizeValue(0.75), 109.86, 0.01);
    EXPECT_NEAR(logistic.DenormalizeValue(logistic.NormalizeValue(42)), 42, 1e-9);

    TNeuroField gauss = Column({1, 2, 3, 4}, ftInput, ntGaussLogistic);
    // Normalize computes Mid and Disp itself, since CalcMid was never called. Each value becomes
    // 1/(1 + e^(-(v - Mid)/Disp)), so Mid itself maps to 0.5.
    gauss.Normalize();
    EXPECT_DOUBLE_EQ(gauss.Mid, 2.5);
    EXPECT_DOUBLE_EQ(gauss.NormalizeValue(2.5), 0.5);
    EXPECT_DOUBLE_EQ(gauss.Values[0], 1 / (1 + std::exp(1.5 / gauss.Disp)));
    EXPECT_NEAR(gauss.DenormalizeValue(gauss.NormalizeValue(3.7)), 3.7, 1e-12);

    TNeuroField none = Column({5, -5}, ftOutput, ntNone);
    none.Normalize();
    // With no rule, values and both single-value forms pass through unchanged.
    EXPECT_EQ(none.Values, (TVectorFloat{5, -5}));
    EXPECT_EQ(none.NormalizeValue(8), 8);
    EXPECT_EQ(none.DenormalizeValue(0.3), 0.3);
}

TEST(NeuroField, LogisticInverseAtTheLimitsIsFinite) {
    for (std::uint8_t norm : {ntLogistic, ntGaussLogistic}) {
        TNeuroField f = Column({}, ftOutput, norm, 0.01);
        f.Mid = 1.3;
        f.Disp = 0.2;
        // Mid and Disp are set by hand. Exactly 0 and 1 would put a zero inside the log of the
        // inverse, yet both results must be finite and still lie beyond the values at 0.999 and
        // 0.001.
        const double top = f.DenormalizeValue(1), bottom = f.DenormalizeValue(0);
        EXPECT_TRUE(std::isfinite(top));
        EXPECT_TRUE(std::isfinite(bottom));
        EXPECT_GT(top, f.DenormalizeValue(0.999));
        EXPECT_LT(bottom, f.DenormalizeValue(0.001));
    }
    // With the logistic rule's own slope at 0 the inverse divides by zero.
    TNeuroField flat = Column({}, ftOutput, ntLogistic, 0);
    EXPECT_THROW(flat.DenormalizeValue(0.75), EMathError);
}

TEST(NeuroField, RulesThatDivideByZeroFailAndKeepTheColumn) {
    struct Case {
        TVectorFloat values;
        std::uint8_t type, norm;
        const char* message;
    };
    // A constant min-max column has a zero range. Two values give Disp 0, as shown above, so the
    // Gauss rule divides by zero too.
    const Case cases[] = {
        {{2, 2, 2}, ftInput, ntMinMax, "Invalid floating point operation"},
        {{2, 2}, ftOutput, ntMinMax, "Invalid floating point operation"},
        {{1, 2}, ftInput, ntGaussLogistic, "Floating point division by zero"},
    };
    for (const auto& c : cases) {
        TNeuroField f = Column(c.values, c.type, c.norm);
        f.CalcMinMax();
        try {
            f.Normalize();
            FAIL() << c.message;
        } catch (const EMathError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // After the throw the values equal the originals, so a failed Normalize leaves no partly
        // normalised column.
        EXPECT_EQ(f.Values, c.values);
    }
    // A constant column that feeds nothing is left alone.
    TNeuroField ignored = Column({2, 2}, ftIgnored, ntMinMax);
    ignored.CalcMinMax();
    // An ignored field has no rule, so its zero range is never divided by.
    EXPECT_NO_THROW(ignored.Normalize());
    // The single-value rule with a stale zero range.
    TNeuroField stale = Column({}, ftInput, ntMinMax);
    EXPECT_THROW(stale.NormalizeValue(1), EMathError);
}
